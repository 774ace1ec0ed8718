#include "Support/FilePathUtility.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/url/parse.hpp>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Support/TextChecks.h"

namespace nuvlo::FilePathUtility {

namespace {

std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, [separator](char c) { return c == separator; });
    return parts;
}

std::string homeDirectory() { return platform::environment().processInfo->homeDirectory().string(); }

bool exists(const std::string& path) { return platform::environment().fileSystem->fileExists(path); }

// A path under "/Users/<name>/" that names nothing is tried under this user's home, where the
// program keeps every path it names.
std::string resolveCurrentUserFallback(const std::string& path)
{
    if (exists(path))
        return path;
    const auto parts = split(path, '/');
    if (parts.size() >= 4 && parts[0].empty() && parts[1] == "Users") {
        const std::vector<std::string> rest(parts.begin() + 3, parts.end());
        auto moved = homeDirectory() + "/" + boost::algorithm::join(rest, "/");
        if (exists(moved))
            return moved;
    }
    return path;
}

std::string expandingTilde(std::string_view path)
{
    if (path == "~" || path.starts_with("~/"))
        return homeDirectory() + std::string(path.substr(1));
    return std::string(path);
}

} // namespace

std::string convertToUnixPath(std::string_view reference)
{
    // A colon-separated path never starts with "/", while a POSIX name may hold ":".
    if (reference.find(':') != std::string_view::npos && !reference.starts_with('/')) {
        auto parts = split(reference, ':');
        parts.erase(parts.begin());
        return resolveCurrentUserFallback("/" + boost::algorithm::join(parts, "/"));
    }
    auto path = expandingTilde(reference);
    if (!path.starts_with('/'))
        path = homeDirectory() + "/Desktop/" + path;
    return resolveCurrentUserFallback(path);
}

std::optional<std::string> resolveBridgeArtifactPath(std::string_view reference)
{
    if (isBlank(reference))
        return std::nullopt;
    if (reference.starts_with('/'))
        return std::string(reference);
    // Any other scheme may be a volume name, so such a text goes on as a colon-separated path.
    if (auto url = boost::urls::parse_uri(reference); url && url->scheme_id() == boost::urls::scheme::file) {
        std::string path = url->path();
        if (!path.starts_with('/'))
            return std::nullopt;
        return path;
    }
    if (reference.find(':') != std::string_view::npos && !reference.starts_with(':'))
        return convertToUnixPath(reference);
    return std::nullopt;
}

} // namespace nuvlo::FilePathUtility
