#include "Support/WorkspaceDirectoryCanonicalizer.h"

#include <boost/url/parse.hpp>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo::WorkspaceDirectoryCanonicalizer {

std::string_view message(Failure failure)
{
    switch (failure) {
    case Failure::notAbsolutePath:
        return "The selected location is not a valid absolute path.";
    case Failure::doesNotExist:
        return "The selected folder no longer exists.";
    case Failure::notDirectory:
        return "The selected location is not a folder.";
    case Failure::notAccessible:
        return "The selected folder is not accessible.";
    }
    return {};
}

std::variant<std::string, Failure> canonicalize(std::string_view fileURL)
{
    auto url = boost::urls::parse_uri_reference(fileURL);
    if (!url || (url->has_scheme() && url->scheme_id() != boost::urls::scheme::file))
        return Failure::notAbsolutePath;
    const std::filesystem::path path(std::string(url->path()));
    if (!path.is_absolute())
        return Failure::notAbsolutePath;
    auto standardized = path.lexically_normal();
    if (!standardized.has_filename() && standardized != standardized.root_path())
        standardized = standardized.parent_path(); // no trailing "/"
    auto& files = *platform::environment().fileSystem;
    const auto resolved = files.resolvingSymbolicLinks(standardized);
    const auto status = files.status(resolved);
    if (!status)
        return Failure::doesNotExist;
    if (!status->isDirectory)
        return Failure::notDirectory;
    if (!files.canReadAndEnter(resolved))
        return Failure::notAccessible;
    return resolved.string();
}

} // namespace nuvlo::WorkspaceDirectoryCanonicalizer
