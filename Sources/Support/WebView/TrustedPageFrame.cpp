#include "Support/WebView/TrustedPageFrame.h"

#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {

std::string TrustedPageFrame::rootWithSlash(std::string_view root)
{
    std::string text(root);
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

std::optional<std::string> TrustedPageFrame::defaultRoot()
{
    const auto resources = platform::environment().mainBundle->resourcePath();
    if (!resources)
        return std::nullopt;
    auto path = resources->lexically_normal().string();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool TrustedPageFrame::isTrustedMainFrame(const platform::ScriptMessage& message, std::string_view trustedRoot)
{
    if (!message.isMainFrame || message.frameURL.empty() || trustedRoot.empty())
        return false;
    const auto path = FileURL::unambiguousPath(message.frameURL);
    return path && path->starts_with(rootWithSlash(trustedRoot));
}

} // namespace nuvlo
