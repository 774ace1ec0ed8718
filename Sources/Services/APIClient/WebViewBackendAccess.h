// What the web views get of the backend link: the web-view token of a credential store, the
// process client's port, and the options every web view of the process starts from.
#pragma once

#include <memory>

#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo {

class APIClient;
class BackendCredentialStore;

struct WebViewBackendAccess {
    // The store's current web-view token.
    static WebviewTokenProvider webviewToken(std::shared_ptr<BackendCredentialStore> store);
    // The client's current port; the process client's.
    static BackendPort portOf(const APIClient& client);
    static BackendPort currentPort();
    // The process's store and client, the bundle's resource folder and the current appearance.
    static NuvloWebViewConfigurationFactory::Options defaultOptions();
};

} // namespace nuvlo
