// The web view of the two setup pages (the setup assistant and the permissions step): the page's
// configuration global and the console forwarding injected before the page runs, the page loaded
// from "SetupAssistantWebAssets", its "setupAssistant" messages (acted on only from the main frame
// of a page in that folder) and its console lines on "jsLog", the theme refresh and the DOM
// events that answer the page. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Support/WebView/BundledPageHost.h"

namespace nuvlo::platform {
class WebView;
}

namespace nuvlo {

class SetupPageHost {
public:
    static constexpr std::string_view handlerName = "setupAssistant";
    static constexpr std::string_view logHandlerName = "jsLog";
    static constexpr const char* assetFolderName = "SetupAssistantWebAssets";
    static constexpr const char* logContext = "SetupAssistant";

    // One page action: its name, its payload when that is an object, its request id when a text.
    using MessageHandler =
        std::function<void(const std::string& name, const std::optional<boost::json::object>& payload,
                           const std::optional<std::string>& requestId)>;

    // `logTag` names the page in its console lines ("[<logTag> JS <level>] <message>").
    static std::shared_ptr<SetupPageHost> make(std::string pagePath, const boost::json::object& configuration,
                                               std::string logTag, const NuvloWebViewConfigurationFactory::Options& options,
                                               MessageHandler onMessage);
    ~SetupPageHost();

    const std::shared_ptr<platform::WebView>& webView() const;
    BundledPageHost& page() const { return *page_; }

    // The page, with read access to the asset folder; false when there is no resources folder or
    // no page file, which the two log lines name (`logPrefix` before each).
    bool loadPage(std::string_view logPrefix);
    // Merges the current theme and fonts into the configuration global, then fires
    // "setupAssistantThemeChanged" with them.
    void refreshAppearance();
    // `window.dispatchEvent(new CustomEvent(<name>, { detail: <detail> }))`; false, sending nothing,
    // when the detail has no JSON form.
    bool dispatchEvent(std::string_view name, const boost::json::value& detail);
    // The page's console line as the program logs it; other bodies are dropped.
    void handleLogMessage(const boost::json::value& body) const;
    // Takes both handlers off the web view for good.
    void detach();

    // "window.nuvloSetupAssistantConfig = <configuration>;", with "{}" for one without JSON form.
    static std::string configurationScript(const boost::json::object& configuration);
    static const std::string consoleForwardingScript;

private:
    SetupPageHost() = default;
    void receive(const boost::json::value& body) const;

    std::shared_ptr<BundledPageHost> page_;
    std::string pagePath_;
    std::string logTag_;
    MessageHandler onMessage_;
};

} // namespace nuvlo
