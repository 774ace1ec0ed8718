// What the web views get of the backend link: the web-view token of a credential store, the
// wired client's port, and the options every web view of the process starts from.
#pragma once

#include <memory>

#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo {

class APIClient;
class BackendCredentialStore;

struct WebViewBackendAccess {
    // The store's current web-view token.
    static WebviewTokenProvider webviewToken(std::shared_ptr<BackendCredentialStore> store);
    // The client's current port.
    static BackendPort portOf(const APIClient& client);
    // The port of the client the application wired in, else the process client's.
    static BackendPort currentPort();
    // The client whose port the web views are given by default; none takes it out again. The
    // application's wiring only, on the main thread.
    static void useClient(const APIClient* client);
    // The process's store and client, the bundle's resource folder and the current appearance.
    static NuvloWebViewConfigurationFactory::Options defaultOptions();
};

} // namespace nuvlo
