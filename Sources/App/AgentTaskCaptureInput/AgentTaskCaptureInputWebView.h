// The capture panel's page host, on the bundled-page host: the console forwarding and the
// embedded-page flag, the page's messages on "agentTaskCaptureBridge" (only from the main frame of
// the trusted page), the init once the page says it is ready, calls into the page, files dropped
// onto the view, and the window-drag strip over the page's header. Main thread only; made with
// make().
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "App/AgentTaskCaptureInput/CaptureInputMessage.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct NavigationResult;
} // namespace nuvlo::platform

namespace nuvlo {

class BundledPageHost;
class WindowDragAreaView;
struct CaptureSnapshot;

class AgentTaskCaptureInputWebView : public std::enable_shared_from_this<AgentTaskCaptureInputWebView> {
public:
    static constexpr const char* handlerName = "agentTaskCaptureBridge";
    static constexpr const char* logHandlerName = "jsLog";
    static constexpr const char* assetFolderName = "AgentTaskCaptureInputWebAssets";
    static constexpr const char* pagePath = "src/entries/agent-task-capture-input.html";
    static constexpr const char* displayName = "Tesmar";
    static constexpr double dragAreaDefaultHeight = 44;

    // Where new hosts take their options from; the process's by default.
    static std::function<NuvloWebViewConfigurationFactory::Options()>& hostOptions();
    static std::shared_ptr<AgentTaskCaptureInputWebView> make();
    static std::shared_ptr<AgentTaskCaptureInputWebView> make(NuvloWebViewConfigurationFactory::Options options);

    const std::shared_ptr<platform::WebView>& webView() const;

    // The page said it is ready.
    std::function<void()> onReactReady;
    // Every other recognised message of the page.
    std::function<void(const CaptureInputMessage&)> onMessage;
    std::function<void(const std::vector<std::filesystem::path>&)> onFilesDropped;

    // Nothing when the page file is missing.
    void loadContent();
    // The init object with the trusted backend port (0 while there is none) and `snapshot`.
    void sendInit(const CaptureSnapshot& snapshot);
    void callJS(std::string_view function, const std::vector<boost::json::value>& args);
    // The page's message, from the bundled-page host.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);
    // The handlers and callbacks go; nothing fires after.
    void tearDown();
    // A new strip, 44 high until the page reports its header.
    void installDragArea();
    void setDragAreaHeight(double height);
    const std::shared_ptr<WindowDragAreaView>& dragArea() const { return dragArea_; }

private:
    explicit AgentTaskCaptureInputWebView(BackendPortProvider port);

    BackendPortProvider port_;
    std::shared_ptr<BundledPageHost> page_;
    std::shared_ptr<WindowDragAreaView> dragArea_;
};

} // namespace nuvlo
