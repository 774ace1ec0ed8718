#include "App/OpenPolicy/BridgeOpenPolicy.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Support/LinkPolicy.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {

namespace {

// Files that are only ever revealed, never opened.
constexpr std::array<std::string_view, 46> revealOnlyExtensions{
    "action", "app",   "applescript", "bash",    "bat",     "bundle", "cjs",      "cmd",      "command", "csh",
    "dmg",    "dylib", "exe",         "fileloc", "img",     "inetloc", "iso",     "jar",      "js",      "kext",
    "ksh",    "mjs",   "mpkg",        "msi",     "osax",    "php",    "pkg",      "pl",       "plugin",  "prefpane",
    "ps1",    "py",    "rb",          "scpt",    "scptd",   "service", "sh",      "shortcut", "so",      "terminal",
    "tool",   "url",   "vbs",         "webloc",  "workflow", "zsh"};

// What a file-name extension's type conforms to, as far as opening is concerned; extensions not
// listed have no known type and open.
enum class TypeKind { document, runnable };

const std::map<std::string, TypeKind, std::less<>>& typeTable()
{
    static const std::map<std::string, TypeKind, std::less<>> table{
        {"pdf", TypeKind::document},  {"txt", TypeKind::document},  {"md", TypeKind::document},
        {"rtf", TypeKind::document},  {"html", TypeKind::document}, {"htm", TypeKind::document},
        {"csv", TypeKind::document},  {"json", TypeKind::document}, {"xml", TypeKind::document},
        {"png", TypeKind::document},  {"jpg", TypeKind::document},  {"jpeg", TypeKind::document},
        {"gif", TypeKind::document},  {"heic", TypeKind::document}, {"svg", TypeKind::document},
        {"mp3", TypeKind::document},  {"wav", TypeKind::document},  {"m4a", TypeKind::document},
        {"mp4", TypeKind::document},  {"mov", TypeKind::document},  {"zip", TypeKind::document},
        {"docx", TypeKind::document}, {"xlsx", TypeKind::document}, {"pptx", TypeKind::document},
        // Scripts, executables and applications outside the reveal-only list.
        {"awk", TypeKind::runnable},  {"fish", TypeKind::runnable}, {"lua", TypeKind::runnable},
        {"tcl", TypeKind::runnable},  {"com", TypeKind::runnable},  {"apk", TypeKind::runnable},
        {"appimage", TypeKind::runnable}, {"run", TypeKind::runnable}, {"out", TypeKind::runnable},
    };
    return table;
}

std::string lowercased(std::string text)
{
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string schemeOf(const std::string& url)
{
    auto parsed = boost::urls::parse_uri(url);
    return parsed ? lowercased(std::string(parsed->scheme())) : std::string();
}

} // namespace

std::filesystem::path BridgeOpenPolicy::standardisedPath(const std::string& url)
{
    std::filesystem::path path;
    if (url.starts_with("/")) {
        path = url;
    } else if (auto filePath = FileURL::path(url)) {
        // Read as every file URL is: a path holding a NUL names nothing.
        path = std::move(*filePath);
    } else {
        return {};
    }
    if (!path.is_absolute())
        return {};
    auto normal = path.lexically_normal();
    const auto text = normal.string();
    return text.size() > 1 && text.ends_with('/') ? std::filesystem::path(text.substr(0, text.size() - 1)) : normal;
}

BridgeOpenPolicy::LocalFileAction BridgeOpenPolicy::localFileAction(const std::string& url, platform::FileSystem& files,
                                                                   const platform::Workspace& workspace)
{
    const auto path = standardisedPath(url);
    if (path.empty())
        return LocalFileAction::refuse;
    const auto status = files.status(path);
    if (!status)
        return LocalFileAction::refuse;
    auto extension = lowercased(path.extension().string());
    if (!extension.empty())
        extension.erase(0, 1);
    if (std::ranges::find(revealOnlyExtensions, extension) != revealOnlyExtensions.end())
        return LocalFileAction::reveal;
    if (status->isDirectory)
        return workspace.isFilePackage(path) ? LocalFileAction::reveal : LocalFileAction::open;
    if ((status->permissions & 0111) != 0)
        return LocalFileAction::reveal;
    const auto& table = typeTable();
    const auto type = table.find(extension);
    if (type == table.end())
        return LocalFileAction::open;
    return type->second == TypeKind::runnable ? LocalFileAction::reveal : LocalFileAction::open;
}

BridgeOpenPolicy::ExternalURLAction BridgeOpenPolicy::externalURLAction(const std::string& url)
{
    if (LinkPolicy::allows(LinkPolicy::Rule::webOrMail, url))
        return ExternalURLAction::openExternally;
    if (schemeOf(url) == "file")
        return ExternalURLAction::localFile;
    return ExternalURLAction::refuse;
}

bool BridgeOpenPolicy::openLocalFile(const std::string& url, platform::Workspace& workspace, platform::FileSystem& files)
{
    const auto path = standardisedPath(url);
    switch (localFileAction(url, files, workspace)) {
    case LocalFileAction::open:
        return workspace.openFile(path);
    case LocalFileAction::reveal:
        workspace.revealInFileViewer({path});
        return true;
    case LocalFileAction::refuse:
        break;
    }
    return false;
}

bool BridgeOpenPolicy::openExternalURL(const std::string& url, platform::Workspace& workspace, platform::FileSystem& files)
{
    switch (externalURLAction(url)) {
    case ExternalURLAction::openExternally:
        return workspace.openURL(url);
    case ExternalURLAction::localFile:
        return openLocalFile(url, workspace, files);
    case ExternalURLAction::refuse:
        break;
    }
    return false;
}

bool BridgeOpenPolicy::openExternalURL(const std::string& url)
{
    const auto& environment = platform::environment();
    return openExternalURL(url, *environment.workspace, *environment.fileSystem);
}

} // namespace nuvlo
