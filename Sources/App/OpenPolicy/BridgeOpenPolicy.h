// What the application may open for a page or the backend: web and mail links go to their
// applications, plain documents and folders open, anything that could run code is only revealed,
// and every other URL is refused.
#pragma once

#include <filesystem>
#include <string>

namespace nuvlo::platform {
class FileSystem;
class Workspace;
} // namespace nuvlo::platform

namespace nuvlo {

struct BridgeOpenPolicy {
    enum class LocalFileAction { open, reveal, refuse };
    enum class ExternalURLAction { openExternally, localFile, refuse };

    // For a "file" URL (or an absolute path), judged by its standardised path.
    static LocalFileAction localFileAction(const std::string& url, platform::FileSystem& files,
                                           const platform::Workspace& workspace);
    static ExternalURLAction externalURLAction(const std::string& url);

    // True when the file was opened or revealed.
    static bool openLocalFile(const std::string& url, platform::Workspace& workspace, platform::FileSystem& files);
    // True when the workspace took the URL, or the local-file path acted; false when refused.
    static bool openExternalURL(const std::string& url, platform::Workspace& workspace, platform::FileSystem& files);
    // The installed platform's workspace and file system.
    static bool openExternalURL(const std::string& url);

    // The standardised path of a "file" URL on this machine, read by FileURL::path, or of an
    // absolute path; empty for anything else.
    static std::filesystem::path standardisedPath(const std::string& url);
};

} // namespace nuvlo
