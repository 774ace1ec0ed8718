// Builds the configuration of every web view that shows a page: the blueprint-reveal flag, the
// text-scale first-paint script and, for pages under the trusted folder, the authorisation script
// that makes the page's requests and sockets to the backend carry the web-view token, with the
// credential handler it refreshes the token from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/WebView.h"
#include "Support/WebView/BackendPort.h"

namespace nuvlo {

struct NuvloWebViewConfigurationFactory {
    static constexpr std::string_view credentialHandlerName = "nuvloBackendCredentials";

    // What the caller hands in: the backend's token and port come from the backend link above.
    struct Options {
        WebviewTokenProvider webviewToken;
        BackendPortProvider backendPortProvider;
        // None leaves the page without the authorisation script and the credential handler.
        std::optional<std::string> trustedAssetRootPath;
        bool blueprintReveal = true;
        double textScale = 1.0;
    };

    // A new configuration for one web view; the host then adds its own handlers and scripts.
    static platform::WebViewConfiguration makeConfiguration(const Options& options);

    // None unless the port lies in 1…65535 and the root is a non-empty path. A token that is not
    // valid is written as null.
    static std::optional<std::string> backendAuthorizationScriptSource(const std::optional<std::string>& initialWebviewToken,
                                                                       std::int64_t initialBackendPort,
                                                                       const std::optional<std::string>& trustedAssetRootPath);
};

} // namespace nuvlo
