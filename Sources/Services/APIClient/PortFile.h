// The port file the backend writes: where the client looks for it and how it is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/FileSystem.h"

namespace nuvlo {

struct PortFile {
    // What one look at a port file found.
    struct Reading {
        // A TCP port (1-65535); absent when the file holds no number or no such port.
        std::optional<std::int64_t> port;
        // Why the file was refused or could not be read; absent when there is no file, or it
        // holds no number.
        std::optional<platform::FileError> failure;
    };

    // Decimal integer with an optional sign, white space and line ends around it; nothing else.
    static std::optional<std::int64_t> parse(std::string_view text);

    // Through the checked read: the user's own file that nobody else may write, since it hands
    // the host token to whatever listens on its port; a FIFO, folder or device is refused at once.
    static Reading read(platform::FileSystem& files, const std::filesystem::path& file, std::uint32_t userID);

    // In the order they are looked at: beside the working directory's parent, in the
    // application's support folder (when there is one), in the user's ~/.nuvlo.
    static std::vector<std::filesystem::path> candidates(const std::filesystem::path& workingDirectory,
                                                         const std::optional<std::filesystem::path>& supportFolder,
                                                         const std::filesystem::path& home);
};

} // namespace nuvlo
