#include "Support/WebView/BackendCredentialMessageHandler.h"

#include "Services/Security/BackendCredentialStore.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

BackendCredentialMessageHandler::BackendCredentialMessageHandler(std::shared_ptr<BackendCredentialStore> credentialStore,
                                                                 BackendPortProvider backendPortProvider,
                                                                 std::string trustedAssetRootPath)
    : credentialStore_(std::move(credentialStore))
    , backendPortProvider_(std::move(backendPortProvider))
    , trustedAssetRootPath_(std::move(trustedAssetRootPath))
{
}

boost::asio::awaitable<platform::ScriptReply> BackendCredentialMessageHandler::reply(platform::ScriptMessage message) const
{
    const auto credentials = credentialStore_->currentCredentials();
    const BackendPort port = backendPortProvider_();
    if (!TrustedPageFrame::isTrustedMainFrame(message, trustedAssetRootPath_))
        co_return platform::ScriptReply::failure("untrusted_frame");
    if (!credentials || !port.trusted || !BackendCredentials::isValidToken(credentials->webviewToken))
        co_return platform::ScriptReply::failure("credentials_unavailable");
    co_return platform::ScriptReply::success(
        boost::json::object{{"token", credentials->webviewToken}, {"port", std::to_string(port.number)}});
}

platform::ScriptMessageReplyHandler BackendCredentialMessageHandler::handler(
    std::shared_ptr<const BackendCredentialMessageHandler> self)
{
    return [self = std::move(self)](platform::ScriptMessage message) { return self->reply(std::move(message)); };
}

} // namespace nuvlo
