// Serves local files to a web view under a private scheme, only from folders it was given and
// never what steers the program: a path outside them, a hidden item below them, the backend's
// credentials and port files, the application's support folder and anything but a regular file
// all answer fileDoesNotExist, as a missing file does, so a page cannot tell them apart.
//
// "nuvlo-preview-file" serves one site folder with paths relative to it; "nuvlo-inline-preview"
// takes absolute paths and serves only the folders granted to it, the folders of files that the
// trusted page named or was handed. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/URLSchemeHandler.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

class APIClient;

// Whether a sub-frame of a local web preview in `mode` may go to `url`: the preview file scheme in
// "static" mode, plain http to 127.0.0.1 in "devServer" mode, nothing else.
bool allowsLocalPreviewNavigation(std::string_view url, std::string_view mode);

class LocalPreviewFileSchemeHandler final : public platform::URLSchemeHandler {
public:
    static constexpr const char* inlinePreviewScheme = "nuvlo-inline-preview";
    static constexpr const char* previewFileScheme = "nuvlo-preview-file";

    // Request paths count from `base`; files are served from `roots` only, never from within
    // `protectedPaths` (files or folders).
    LocalPreviewFileSchemeHandler(std::shared_ptr<platform::FileSystem> files, std::filesystem::path base,
                                  std::vector<std::filesystem::path> roots,
                                  std::vector<std::filesystem::path> protectedPaths);

    // The site folder's handler, over the installed file system, protecting what `client` keeps.
    static std::shared_ptr<LocalPreviewFileSchemeHandler> forSiteFolder(const std::filesystem::path& folder,
                                                                        const APIClient& client);
    // An inline-preview handler with nothing granted yet, protecting what `client` keeps.
    static std::shared_ptr<LocalPreviewFileSchemeHandler> forInlinePreviews(const APIClient& client);
    // The backend credentials file's folder, every port-file location and the support folder of `client`.
    static std::vector<std::filesystem::path> processProtectedPaths(const APIClient& client);

    // Serves the folder of `file` from now on, when `file` names an existing item that is no folder.
    void grantFolderOf(const std::filesystem::path& file);
    const std::vector<std::filesystem::path>& roots() const { return roots_; }

    platform::URLSchemeResult start(const platform::URLSchemeRequest& request) override;

    // The content type of a served file, by its extension.
    static std::string mimeType(const std::filesystem::path& file);

private:
    // The file the request names, lexically normal, when it lies below the base and the system can
    // name it.
    std::optional<std::filesystem::path> namedFile(const std::string& requestPath) const;
    // The bytes of `file`, opened beneath a root that holds it, when it may be served.
    std::optional<std::string> servedBytes(const std::filesystem::path& file) const;
    bool isProtected(const std::filesystem::path& resolved) const;

    std::shared_ptr<platform::FileSystem> files_;
    std::filesystem::path base_;
    std::vector<std::filesystem::path> roots_;
    std::vector<std::filesystem::path> protectedPaths_;
};

} // namespace nuvlo
