// Answers a page's "nuvloBackendCredentials" request with the web-view token and the backend's
// port, but only for the main frame of a page under the trusted folder, and only while the port
// is one the backend's tokens may go to. Main thread only.
#pragma once

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/WebView.h"
#include "Support/WebView/BackendPort.h"

namespace nuvlo {

class BackendCredentialMessageHandler {
public:
    BackendCredentialMessageHandler(WebviewTokenProvider webviewToken, BackendPortProvider backendPortProvider,
                                    std::string trustedAssetRootPath);

    // {"token", "port"} as texts, or the error "untrusted_frame" or "credentials_unavailable".
    boost::asio::awaitable<platform::ScriptReply> reply(platform::ScriptMessage message) const;

    // The handler a user-content controller keeps; it holds the object.
    static platform::ScriptMessageReplyHandler handler(std::shared_ptr<const BackendCredentialMessageHandler> self);

private:
    WebviewTokenProvider webviewToken_;
    BackendPortProvider backendPortProvider_;
    std::string trustedAssetRootPath_;
};

} // namespace nuvlo
