// What another application may drop on a window: file URLs of every form, plain paths and other
// schemes, each with the one absolute path a drop handler may receive for it, if any.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {

struct DroppedItem {
    std::string url;
    std::optional<std::filesystem::path> path;
};

// `folder` (absolute, no character a URL must encode) holds the file "a b.txt".
inline std::vector<DroppedItem> droppedItems(const std::filesystem::path& folder)
{
    const auto file = folder / "a b.txt";
    const auto url = FileURL::fromPath(file.string());
    const auto tail = url.substr(std::string("file://").size());
    return {
        {url, file},
        {"file://localhost" + tail, file},
        {"FILE://LocalHost" + tail, file},
        {"file:" + tail, file},
        {"file://" + folder.string() + "/sub/./../a%20b.txt", file},
        {"file://" + folder.string() + "/%2E%2E/" + folder.filename().string() + "/a%20b.txt", file},
        {"file:tmp", std::nullopt},
        {"file:./notes.txt", std::nullopt},
        {"file:a/b.txt", std::nullopt},
        {"file:.", std::nullopt},
        {"file:..", std::nullopt},
        {"file:../etc/passwd", std::nullopt},
        {"file:%2E%2E/x", std::nullopt},
        {"file:a%20b.txt", std::nullopt},
        {"file://host" + tail, std::nullopt},
        {"file://example.com/etc/passwd", std::nullopt},
        {"file://%2E%2E/etc/passwd", std::nullopt},
        {file.string(), std::nullopt},
        {"a b.txt", std::nullopt},
        {"..", std::nullopt},
        {"https://example.com" + tail, std::nullopt},
        {"data:,x", std::nullopt},
        {"ftp://localhost" + tail, std::nullopt},
    };
}

} // namespace nuvlo::testing
