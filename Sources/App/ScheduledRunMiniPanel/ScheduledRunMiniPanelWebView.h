// The scheduled-runs panel's page host: the configured web view, the page's messages on
// "miniPanelBridge" (only from the main frame of the trusted page), one init once the page is
// ready and theme changes after that. Main thread only; made with make().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/json/object.hpp>

#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;

class ScheduledRunMiniPanelWebView : public std::enable_shared_from_this<ScheduledRunMiniPanelWebView> {
public:
    static constexpr const char* handlerName = "miniPanelBridge";
    static constexpr const char* logHandlerName = "miniPanelLog";
    static constexpr const char* assetFolderName = "ScheduledRunMiniPanelAssets";
    static constexpr const char* pagePath = "src/entries/scheduled-run-mini-panel.html";

    static std::shared_ptr<ScheduledRunMiniPanelWebView> make(NuvloWebViewConfigurationFactory::Options options);
    static std::shared_ptr<ScheduledRunMiniPanelWebView> make();

    const std::shared_ptr<platform::WebView>& webView() const;

    std::function<void(const std::string& agentTaskId, const std::string& runId)> onOpenAgentTask;
    std::function<void(const std::string& runId)> onDismissRow;
    std::function<void()> onDismissPanel;
    std::function<void()> onMinimizePanel;
    std::function<void()> onPanelEmpty;
    std::function<void(double width, double height)> onRequestResize;

    bool isReactReady() const { return isReactReady_; }
    bool hasSentInit() const { return hasSentInit_; }

    void installDragArea();
    void loadContent();
    void sendInit(std::int64_t port);
    // Only once the page is ready.
    void sendThemeChanged();
    void handleScriptMessage(const platform::ScriptMessage& message);

    // The theme with the user's processing colour as "r, g, b".
    static boost::json::object themeRecord();

private:
    ScheduledRunMiniPanelWebView(std::shared_ptr<FirstClickWebView> webView, BackendPortProvider port, std::string root);

    std::shared_ptr<FirstClickWebView> webView_;
    BackendPortProvider port_;
    std::string trustedPageRoot_;
    std::shared_ptr<platform::View> dragArea_;
    bool isReactReady_ = false;
    bool hasSentInit_ = false;
};

} // namespace nuvlo
