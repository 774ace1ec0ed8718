// The capture panel's page host: the configured web view with the console forwarding and the
// embedded-page flag, the page's messages on "agentTaskCaptureBridge" (only from the main frame of
// the trusted page), the init once the page says it is ready, calls into the page, files dropped
// onto the view, and the window-drag strip over the page's header. Main thread only; made with
// make().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/value.hpp>

#include "App/AgentTaskCaptureInput/CaptureInputMessage.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class FirstClickWebView;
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
    // Each message in a main-thread task of its own, so a callback may tear the host down.
    void handleScriptMessage(const platform::ScriptMessage& message);
    ~AgentTaskCaptureInputWebView();
    // The handlers and callbacks go; nothing fires after.
    void tearDown();
    // A new strip, as high as the page's header (44 until it says).
    void installDragArea();
    void setDragAreaHeight(double height);
    const std::shared_ptr<WindowDragAreaView>& dragArea() const { return dragArea_; }

private:
    AgentTaskCaptureInputWebView(std::shared_ptr<FirstClickWebView> webView, BackendPortProvider port, std::string root);

    std::shared_ptr<FirstClickWebView> webView_;
    BackendPortProvider port_;
    std::string trustedPageRoot_;
    std::shared_ptr<WindowDragAreaView> dragArea_;
    runtime::TaskScope tasks_{"AgentTaskCaptureInputWebView"};
};

} // namespace nuvlo
