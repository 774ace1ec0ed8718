#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include <boost/url/parse.hpp>

#include "App/ArtifactPreviews/FilePreviewKindResolver.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/RunProfileValues.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

bool allowsLocalPreviewNavigation(std::string_view url, std::string_view mode)
{
    const auto parsed = boost::urls::parse_uri(url);
    if (!parsed)
        return false;
    const auto scheme = parsed->scheme();
    if (scheme == LocalPreviewFileSchemeHandler::previewFileScheme)
        return mode == "static";
    return mode == "devServer" && scheme == "http" && parsed->host() == "127.0.0.1";
}

namespace {

// Served files have no size bound of their own; the read's bound must leave room for its check.
constexpr std::size_t kServedFileSizeLimit = std::numeric_limits<std::size_t>::max() / 2;

const std::array<std::pair<std::string_view, const char*>, 11> kPreviewSchemeTypes{{
    {"css", "text/css"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"svg", "image/svg+xml"},
    {"webp", "image/webp"},
}};

// `path` is `folder` itself or lies below it; both lexically normal and absolute.
bool isWithinPreviewFolder(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

std::string withoutSurroundingSlashes(std::string path)
{
    const auto first = path.find_first_not_of('/');
    if (first == std::string::npos)
        return "";
    const auto last = path.find_last_not_of('/');
    return path.substr(first, last - first + 1);
}

} // namespace

LocalPreviewFileSchemeHandler::LocalPreviewFileSchemeHandler(std::shared_ptr<platform::FileSystem> files,
                                                             std::filesystem::path base,
                                                             std::vector<std::filesystem::path> roots,
                                                             std::vector<std::filesystem::path> protectedPaths)
    : files_(std::move(files))
    , base_(base.lexically_normal())
    , roots_(std::move(roots))
    , protectedPaths_(std::move(protectedPaths))
{
}

std::shared_ptr<LocalPreviewFileSchemeHandler> LocalPreviewFileSchemeHandler::forSiteFolder(const std::filesystem::path& folder,
                                                                                           const APIClient& client)
{
    return std::make_shared<LocalPreviewFileSchemeHandler>(platform::environment().fileSystem, folder,
                                                           std::vector{folder.lexically_normal()}, processProtectedPaths(client));
}

std::shared_ptr<LocalPreviewFileSchemeHandler> LocalPreviewFileSchemeHandler::forInlinePreviews(const APIClient& client)
{
    return std::make_shared<LocalPreviewFileSchemeHandler>(platform::environment().fileSystem, "/",
                                                           std::vector<std::filesystem::path>{},
                                                           processProtectedPaths(client));
}

std::vector<std::filesystem::path> LocalPreviewFileSchemeHandler::processProtectedPaths(const APIClient& client)
{
    auto paths = client.portFileLocations();
    paths.push_back(BackendCredentialStore::credentialsFile(RunProfileValues::localHomeURL()).parent_path());
    if (auto support = client.supportFolder())
        paths.push_back(std::move(*support));
    return paths;
}

void LocalPreviewFileSchemeHandler::grantFolderOf(const std::filesystem::path& file)
{
    if (!file.is_absolute())
        return;
    const auto status = files_->status(file);
    if (!status || status->isDirectory)
        return;
    auto folder = file.lexically_normal().parent_path();
    if (std::find(roots_.begin(), roots_.end(), folder) == roots_.end())
        roots_.push_back(std::move(folder));
}

bool LocalPreviewFileSchemeHandler::isProtected(const std::filesystem::path& resolved) const
{
    return std::any_of(protectedPaths_.begin(), protectedPaths_.end(), [&](const std::filesystem::path& path) {
        return isWithinPreviewFolder(resolved, files_->resolvingSymbolicLinks(path.lexically_normal()));
    });
}

std::optional<std::filesystem::path> LocalPreviewFileSchemeHandler::namedFile(const std::string& requestPath) const
{
    const auto candidate = (base_ / withoutSurroundingSlashes(requestPath)).lexically_normal();
    if (!isWithinPreviewFolder(candidate, base_))
        return std::nullopt;
    return candidate;
}

std::optional<std::string> LocalPreviewFileSchemeHandler::servedBytes(const std::filesystem::path& file) const
{
    for (const auto& root : roots_) {
        const auto resolvedRoot = files_->resolvingSymbolicLinks(root);
        const auto& spelledRoot = isWithinPreviewFolder(file, root) ? root : resolvedRoot;
        if (!isWithinPreviewFolder(file, spelledRoot))
            continue;
        // Opened beneath the root and judged by the file that was opened: nothing checked by name
        // can be swapped for a link out of the root before the read.
        auto contents = files_->readRegularFileBeneath(
            root, file.lexically_relative(spelledRoot), kServedFileSizeLimit,
            [&](const std::filesystem::path& reached, const platform::FileStatus&) -> std::optional<std::string> {
                // Hidden items below the root (".ssh", ".git", ".env") are never served.
                for (const auto& component : reached.lexically_relative(resolvedRoot))
                    if (component.string().starts_with('.'))
                        return "hidden";
                if (isProtected(reached))
                    return "protected";
                return std::nullopt;
            });
        if (contents)
            return std::move(contents.value().bytes);
    }
    return std::nullopt;
}

platform::URLSchemeResult LocalPreviewFileSchemeHandler::start(const platform::URLSchemeRequest& request)
{
    if (!request.url)
        return platform::URLLoadingError::badURL;
    const auto parsed = boost::urls::parse_uri(*request.url);
    if (!parsed)
        return platform::URLLoadingError::badURL;
    const auto file = namedFile(parsed->path());
    if (!file)
        return platform::URLLoadingError::fileDoesNotExist;
    auto bytes = servedBytes(*file);
    if (!bytes)
        return platform::URLLoadingError::fileDoesNotExist;

    platform::URLSchemeResponse response;
    response.headers["Content-Length"] = std::to_string(bytes->size());
    response.headers["Content-Type"] = mimeType(*file) + "; charset=utf-8";
    // Only a file page (origin "null") may read the answer from script; any other origin, agent-made
    // pages served under a scheme included, gets no permission to.
    if (request.header("Origin") == "null")
        response.headers["Access-Control-Allow-Origin"] = "null";
    response.body = std::move(*bytes);
    return response;
}

std::string LocalPreviewFileSchemeHandler::mimeType(const std::filesystem::path& file)
{
    const auto extension = lowercased(FilePreviewKindResolver::extension(file));
    for (const auto& [candidate, type] : kPreviewSchemeTypes)
        if (candidate == extension)
            return type;
    return "application/octet-stream";
}

} // namespace nuvlo
