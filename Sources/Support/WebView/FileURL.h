// File URLs and the paths they name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

struct FileURL {
    // The percent-decoded absolute path of a "file:" URL on this machine (no host, or "localhost"),
    // with its dot segments resolved and repeated slashes folded; none for any other URL, for a
    // relative one ("file:a.txt", "file:../x"), and when the path holds a NUL, which the file
    // system would read as a shorter name than the URL shows.
    static std::optional<std::string> path(std::string_view url);
    // As path(), and none as well when a decoded segment of the URL as written names "." or ".."
    // (whatever the path resolves to), or holds "/", which the file system would read as more
    // than the URL shows.
    static std::optional<std::string> unambiguousPath(std::string_view url);
    // "file://" and the absolute `path`, each character a URL may not hold percent-encoded.
    static std::string fromPath(std::string_view path);
};

} // namespace nuvlo
