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

bool LocalPreviewFileSchemeHandler::liesInRoot(const std::filesystem::path& resolved) const
{
    return std::any_of(roots_.begin(), roots_.end(), [&](const std::filesystem::path& root) {
        const auto resolvedRoot = files_->resolvingSymbolicLinks(root);
        if (!isWithinPreviewFolder(resolved, resolvedRoot))
            return false;
        // Hidden items below the root (".ssh", ".git", ".env") are never served.
        for (const auto& component : resolved.lexically_relative(resolvedRoot))
            if (component.string().starts_with('.'))
                return false;
        return true;
    });
}

bool LocalPreviewFileSchemeHandler::isProtected(const std::filesystem::path& resolved) const
{
    return std::any_of(protectedPaths_.begin(), protectedPaths_.end(), [&](const std::filesystem::path& path) {
        return isWithinPreviewFolder(resolved, files_->resolvingSymbolicLinks(path.lexically_normal()));
    });
}

std::optional<std::filesystem::path> LocalPreviewFileSchemeHandler::servedPath(const std::string& requestPath) const
{
    const auto stripped = withoutSurroundingSlashes(requestPath);
    const auto candidate = (base_ / stripped).lexically_normal();
    if (!isWithinPreviewFolder(candidate, base_))
        return std::nullopt;
    auto resolved = files_->resolvingSymbolicLinks(candidate);
    if (!liesInRoot(resolved) || isProtected(resolved))
        return std::nullopt;
    return resolved;
}

platform::URLSchemeResult LocalPreviewFileSchemeHandler::start(const platform::URLSchemeRequest& request)
{
    if (!request.url)
        return platform::URLLoadingError::badURL;
    const auto parsed = boost::urls::parse_uri(*request.url);
    if (!parsed)
        return platform::URLLoadingError::badURL;
    const auto file = servedPath(parsed->path());
    if (!file)
        return platform::URLLoadingError::fileDoesNotExist;
    // Checked on the opened file: a FIFO or device in its place fails at once instead of blocking.
    auto contents = files_->readRegularFile(*file, kServedFileSizeLimit);
    if (!contents)
        return platform::URLLoadingError::fileDoesNotExist;

    platform::URLSchemeResponse response;
    response.headers["Content-Length"] = std::to_string(contents.value().bytes.size());
    response.headers["Content-Type"] = mimeType(*file) + "; charset=utf-8";
    // Only a file page (origin "null") may read the answer from script; any other origin, agent-made
    // pages served under a scheme included, gets no permission to.
    if (request.header("Origin") == "null")
        response.headers["Access-Control-Allow-Origin"] = "null";
    response.body = std::move(contents.value().bytes);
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
