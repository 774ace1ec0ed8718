#include "Services/APIClient/WebViewBackendAccess.h"

#include "Services/APIClient/APIClient.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

WebviewTokenProvider WebViewBackendAccess::webviewToken(std::shared_ptr<BackendCredentialStore> store)
{
    return [store = std::move(store)]() -> std::optional<std::string> {
        const auto credentials = store->currentCredentials();
        return credentials ? std::optional(credentials->webviewToken) : std::nullopt;
    };
}

BackendPort WebViewBackendAccess::portOf(const APIClient& client)
{
    return {client.currentPort(), client.trustedBackendPort().has_value()};
}

namespace {

const APIClient* wiredClient = nullptr;

} // namespace

BackendPort WebViewBackendAccess::currentPort() { return portOf(wiredClient ? *wiredClient : APIClient::shared()); }

void WebViewBackendAccess::useClient(const APIClient* client) { wiredClient = client; }

NuvloWebViewConfigurationFactory::Options WebViewBackendAccess::defaultOptions()
{
    const auto& user = AestheticSystem::user();
    return {.webviewToken = webviewToken(BackendCredentialStore::shared()),
            .backendPortProvider = currentPort,
            .trustedAssetRootPath = TrustedPageFrame::defaultRoot(),
            .blueprintReveal = user.blueprintReveal,
            .textScale = user.textScale};
}

} // namespace nuvlo
