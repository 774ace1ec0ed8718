// The resume toast's web view host: loads the toast page, speaks its protocol on
// "setupAssistantResumeToastBridge" (acted on only from the main frame of the toast's own page,
// protocol version 1) and hands the user's choices and the page's size requests to its owner.
// Every diagnostic line goes through the toast's log queue. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Platform/Geometry.h"
#include "Support/WebView/BundledPageHost.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class SetupAssistantResumeToastDiagnosticLog;
class WindowDragAreaView;

class SetupAssistantResumeToastWebView : public std::enable_shared_from_this<SetupAssistantResumeToastWebView> {
public:
    static constexpr std::string_view handlerName = "setupAssistantResumeToastBridge";
    static constexpr const char* assetFolderName = "SetupAssistantResumeToastAssets";
    static constexpr const char* pagePath = "src/entries/setup-assistant-resume-toast.html";
    static constexpr double dragAreaHeight = 80;
    // The sizes the page may ask for, bounds included.
    static constexpr double minimumWidth = 280, maximumWidth = 400, minimumHeight = 80, maximumHeight = 320;

    using Action = std::function<void()>;

    static std::shared_ptr<SetupAssistantResumeToastWebView> make(std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> log,
                                                                  const NuvloWebViewConfigurationFactory::Options& options);
    ~SetupAssistantResumeToastWebView();

    const std::shared_ptr<platform::WebView>& webView() const;
    BundledPageHost& page() const { return *page_; }

    Action onRendererReady;
    std::function<void(platform::Size)> onResizeRequested;
    Action onResume;
    Action onRemindLater;
    Action onDontRemind;
    Action onNavigationFailed;

    // Replaces an earlier strip: 80 points along the top, all of it dragging the panel.
    void installDragArea();
    void loadContent();
    // "onThemeChanged" with the current theme and fonts.
    void sendThemeChanged();
    // Detaches the page for good: no callback fires after.
    void tearDown();

    // One page message's body, already known to come from the toast's page.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);

private:
    explicit SetupAssistantResumeToastWebView(std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> log);

    void handleResizeRequest(const boost::json::object& body);
    void info(std::string message) const;
    void warning(std::string message) const;
    void error(std::string message) const;
    void fail() const;

    std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> log_;
    std::shared_ptr<BundledPageHost> page_;
    std::shared_ptr<WindowDragAreaView> dragAreaView_;
    bool didLoadInitialContent_ = false;
};

} // namespace nuvlo
