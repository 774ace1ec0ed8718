#include "Support/WebView/BackendCredentialMessageHandler.h"

#include "Support/BackendToken.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

BackendCredentialMessageHandler::BackendCredentialMessageHandler(WebviewTokenProvider webviewToken,
                                                                 BackendPortProvider backendPortProvider,
                                                                 std::string trustedAssetRootPath)
    : webviewToken_(std::move(webviewToken))
    , backendPortProvider_(std::move(backendPortProvider))
    , trustedAssetRootPath_(std::move(trustedAssetRootPath))
{
}

boost::asio::awaitable<platform::ScriptReply> BackendCredentialMessageHandler::reply(platform::ScriptMessage message) const
{
    const auto token = webviewToken_();
    const BackendPort port = backendPortProvider_();
    if (!TrustedPageFrame::isTrustedMainFrame(message, trustedAssetRootPath_))
        co_return platform::ScriptReply::failure("untrusted_frame");
    if (!token || !port.trusted || !BackendToken::isValid(*token))
        co_return platform::ScriptReply::failure("credentials_unavailable");
    co_return platform::ScriptReply::success(boost::json::object{{"token", *token}, {"port", std::to_string(port.number)}});
}

platform::ScriptMessageReplyHandler BackendCredentialMessageHandler::handler(
    std::shared_ptr<const BackendCredentialMessageHandler> self)
{
    return [self = std::move(self)](platform::ScriptMessage message) { return self->reply(std::move(message)); };
}

} // namespace nuvlo
