// One local web preview window: the preview shell page, which embeds a static artifact served
// over the preview file scheme or a development server on 127.0.0.1, with every navigation
// confined, a bounded console tail as evidence, screenshots on request and the backend told to stop
// a development-server session when the window closes. In a validation session the evidence lands
// in the session folder and the harness can drive the shell. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/ArtifactPreviews/LocalWebPreviewConsoleEvidence.h"
#include "App/Transcription/PageInitDelivery.h"
#include "Platform/NavigationPolicy.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/WebView/BundledPageHost.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
class WebView;
struct NavigationResult;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class LocalPreviewFileSchemeHandler;
class WindowDragAreaView;
class WindowKeyboardShortcuts;

class AgentTaskLocalWebPreviewWindowHost final : public AppearanceRefreshable,
                                                 public std::enable_shared_from_this<AgentTaskLocalWebPreviewWindowHost> {
public:
    static constexpr std::string_view handlerName = "localWebPreviewBridge";
    static constexpr std::string_view logHandlerName = "jsLog";
    static constexpr const char* assetFolderName = "AgentTaskWebAssets";
    static constexpr const char* pagePath = "src/entries/local-web-preview.html";
    static constexpr const char* evidenceFileName = "local-web-preview-evidence.json";
    static constexpr int maxInitAttempts = 240;
    static constexpr runtime::Duration initRetryInterval = std::chrono::milliseconds(250);

    // What the opener asks for, as its page sent it.
    struct Target {
        std::string mode;
        std::string targetUrl;
        std::string artifactId;
        std::string agentTaskId;
        std::optional<std::string> rootTaskId;
        std::optional<std::string> canonicalPath;
        std::optional<std::string> sessionId;
        std::optional<std::string> displayName;
        bool operator==(const Target&) const = default;
    };
    // Sends the backend path of a session stop; the request outlives the window.
    using StopRequest = std::function<void(std::string path)>;

    static std::shared_ptr<AgentTaskLocalWebPreviewWindowHost>
    // The page reaches `client`'s backend, and a static site never serves that client's files.
    make(Target target, const APIClient& client,
         const NuvloWebViewConfigurationFactory::Options& options = WebViewBackendAccess::defaultOptions());
    ~AgentTaskLocalWebPreviewWindowHost() override;

    // Opens the window and loads the shell.
    void show();
    // Only once the shell has acknowledged init.
    void refreshAppearance() override;

    // The harness's page calls: nothing outside a validation session; queued until "initAck".
    void submitValidationFeedback(const std::string& text);
    void startValidationServer(const std::string& command, const std::vector<std::string>& args,
                               const std::string& cwd, std::int64_t port);
    void closeWindowForValidation();

    const Target& target() const { return target_; }
    const std::optional<std::string>& previewContentUrl() const { return previewContentUrl_; }
    const std::shared_ptr<LocalPreviewFileSchemeHandler>& fileSchemeHandler() const { return fileSchemeHandler_; }
    const std::optional<std::string>& activeSessionId() const { return activeSessionId_; }
    const std::optional<std::string>& lastDeniedError() const { return lastDeniedError_; }
    bool hasReceivedInitAck() const { return initDelivery_.hasReceivedReadyAck(); }
    const std::string& consoleEvidence() const { return consoleEvidence_.text(); }
    const std::optional<std::string>& lastValidationScreenshotPath() const { return lastValidationScreenshotPath_; }
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<platform::WebView>& webView() const;
    BundledPageHost& page() const { return *page_; }

    // The session folder's evidence file; none outside a validation session.
    static std::optional<std::filesystem::path> validationEvidencePath();
    // Where screenshots go: "$NUVLO_DATA_DIR/local_web_preview/screenshots", by default under the
    // profile's home.
    static std::filesystem::path screenshotsFolder();
    platform::NavigationPolicy decidePolicy(const platform::NavigationAction& action) const;

    // Set by the controller.
    std::function<void()> onClose;
    StopRequest sendStopRequest;

    // The shell's message, already known to come from its main frame.
    void handleMessage(const boost::json::value& body);
    void handleNavigation(const platform::NavigationResult& result);

private:
    AgentTaskLocalWebPreviewWindowHost(Target target, const APIClient& client);

    void configure(platform::WebViewConfiguration& configuration);
    void receiveLog(const platform::ScriptMessage& message);
    void handleSessionMessage(std::string_view type, const boost::json::object& body);
    void acknowledgeInit();
    void startInitChain();
    void stopOfferingInit();
    boost::json::object initPayload() const;
    void callJS(std::string_view function, std::vector<boost::json::value> args);
    void callValidationPage(std::string function, boost::json::object argument);
    void appendConsoleEvidence(std::string_view level, std::string_view message);
    void persistValidationEvidence() const;
    boost::json::object evidenceRecord() const;
    void captureScreenshot();
    static boost::asio::awaitable<void> screenshot(std::weak_ptr<AgentTaskLocalWebPreviewWindowHost> weak);
    void recordRendererDiagnostics(std::string stage);
    void stopLocalPreviewSessionOnClose();
    void windowWillClose();
    std::string windowTitle() const;

    Target target_;
    BackendPortProvider port_;
    std::optional<std::string> previewContentUrl_;
    std::shared_ptr<LocalPreviewFileSchemeHandler> fileSchemeHandler_;
    std::optional<std::string> activeSessionId_;
    std::optional<std::string> lastDeniedError_;
    std::shared_ptr<BundledPageHost> page_;
    std::shared_ptr<WindowDragAreaView> dragAreaView_;
    std::shared_ptr<platform::Window> window_;
    PageWindowHost host_;
    std::optional<std::string> appShellURL_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    PageInitDelivery initDelivery_;
    LocalWebPreviewConsoleEvidence consoleEvidence_;
    std::vector<std::function<void()>> pendingValidationActions_;
    std::optional<std::string> lastValidationScreenshotPath_;
    runtime::TaskScope tasks_{"AgentTaskLocalWebPreviewWindowHost"};
};

} // namespace nuvlo
