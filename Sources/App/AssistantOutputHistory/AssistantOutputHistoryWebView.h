// The output history's page host: the page on "assistantOutputHistoryBridge" (acted on only from
// the main frame of the page in its assets folder), its messages turned into callbacks, and the
// events delivered to window.nuvloAssistantOutputHistory.onEvent. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Models/AssistantSessionSettings.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/WebView/BundledPageHost.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class WindowDragAreaView;

class AssistantOutputHistoryWebView final : public std::enable_shared_from_this<AssistantOutputHistoryWebView> {
public:
    static constexpr std::string_view handlerName = "assistantOutputHistoryBridge";
    static constexpr const char* assetFolderName = "AssistantSessionWebAssets";
    static constexpr const char* pagePath = "src/entries/assistant-output-history.html";
    static constexpr std::string_view pageFunction =
        "window.nuvloAssistantOutputHistory && window.nuvloAssistantOutputHistory.onEvent";

    // With the writing assistant's page options.
    static std::shared_ptr<AssistantOutputHistoryWebView> make();
    static std::shared_ptr<AssistantOutputHistoryWebView> make(const NuvloWebViewConfigurationFactory::Options& options);

    const std::shared_ptr<platform::WebView>& webView() const { return page_->webView(); }
    BundledPageHost& page() const { return *page_; }
    bool hasReceivedReadyAck() const { return hasReceivedReadyAck_; }

    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::function<void(bool collapsed)> onToggleChromeCollapse;
    std::function<void(std::int64_t assistantOutputId, AssistantSessionRefinementInput input)> onRefineFromHistory;
    std::function<void()> onReady;

    // The strip over the page's header; its leading 92 points stay with the page.
    void installDragArea(double headerHeight);
    void loadContent() { page_->loadPage(); }
    void sendInit(const std::string& baseUrl, bool anchoredToWidget, boost::json::object theme);
    void sendThemeChanged(boost::json::object theme);
    void sendHistoryUpdated();
    void sendHistoryActionError(const std::string& message);
    void tearDown() { page_->detach(); }

    // The page's message, already known to come from its page.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult&) {}

private:
    AssistantOutputHistoryWebView() = default;

    void send(boost::json::object event);

    std::shared_ptr<BundledPageHost> page_;
    std::shared_ptr<WindowDragAreaView> dragAreaView_;
    bool hasReceivedReadyAck_ = false;
};

} // namespace nuvlo
