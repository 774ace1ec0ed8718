// The native host of the agent-task result page, owned by the widget, each detached window and
// each embedded host: the configured web view, the init handshake (the port awaited, the payload
// re-sent until the page acknowledges it, a new load or restart voiding the steps of the last),
// page calls with JSON arguments, the drag strip, the navigation policy, file drops for a running
// follow-up, and the page's messages on "agentTaskBridge", taken only from the main frame of the
// trusted page. Main thread only; made with make().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultResizeRequest.h"
#include "App/AgentTaskResult/AgentTaskValidationRunFocusState.h"
#include "App/Transcription/PageInitDelivery.h"
#include "Platform/NavigationPolicy.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::platform {
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class ArtifactPreviewBridgeMessages;
class LocalPreviewFileSchemeHandler;

class AgentTaskCaptureViewModel;
class FirstClickWebView;
class WindowDragAreaView;

class AgentTaskResultWebView : public std::enable_shared_from_this<AgentTaskResultWebView> {
public:
    static constexpr const char* handlerName = "agentTaskBridge";
    static constexpr const char* logHandlerName = "jsLog";
    static constexpr const char* assetFolderName = "AgentTaskWebAssets";
    static constexpr const char* pagePath = "src/entries/agent-task-result.html";
    static constexpr const char* inlinePreviewScheme = "nuvlo-inline-preview";
    static constexpr int maxPortAttempts = 30;
    static constexpr int maxInitAckRetries = 20;
    static constexpr double dragAreaHeight = 44;

    static std::shared_ptr<AgentTaskResultWebView> make(NuvloWebViewConfigurationFactory::Options options);
    // With hostOptions().
    static std::shared_ptr<AgentTaskResultWebView> make();
    // The options of the hosts' web views: by default the process's store, port, resource folder
    // and the user's appearance.
    static std::function<NuvloWebViewConfigurationFactory::Options()>& hostOptions();
    ~AgentTaskResultWebView();
    AgentTaskResultWebView(const AgentTaskResultWebView&) = delete;
    AgentTaskResultWebView& operator=(const AgentTaskResultWebView&) = delete;

    const std::shared_ptr<platform::WebView>& webView() const;
    const std::shared_ptr<WindowDragAreaView>& dragAreaView() const { return dragArea_; }

    // Host callbacks; each is called only when set.
    std::function<void()> onClose;
    std::function<void()> onMinimize;
    std::function<void()> onReady;
    std::function<void(const AgentTaskResultResizeRequest&)> onResize;
    std::function<void(const std::string& rootTaskId, const std::optional<std::string>& previousTaskId)>
        onStartFollowUpCapture;
    std::function<void()> onStopFollowUpCapture;
    std::function<void()> onCancelFollowUpCapture;
    std::function<bool(const std::vector<std::string>& paths)> followUpCaptureDropSink;
    std::function<void(std::int64_t index)> onRemoveFollowUpCaptureReference;
    std::function<void(const std::string& preGeneratedId)> onStartNewAgentTaskCapture;
    std::function<void()> onStopNewAgentTaskCapture;
    std::function<void()> onCancelNewAgentTaskCapture;
    std::function<void()> onStartRefinementRecording;
    std::function<void()> onStopRefinementRecording;
    std::function<void(const std::string& agentTaskId)> onCancelRunningAgentTask;
    std::function<void(const std::string& agentTaskId, const std::string& stage)> onReportAgentTaskCancellationStage;
    std::function<void(const std::string& rootTaskId)> onOpenDetachedAgentTask;
    std::function<void(const std::string& originType, const std::string& originId)> onOpenAgentTaskOrigin;
    std::function<void(const std::optional<std::string>& agentTaskId, bool isProcessing, bool hasResult,
                       bool isTerminal, bool supportsFollowUp)>
        onAgentStatusChanged;
    std::function<void()> onFocusedAgentTaskCompleted;
    std::function<void()> onUnfocusedAgentTaskCompleted;
    std::function<void(const AgentTaskValidationRunFocusState&)> onValidationRunFocused;

    // Init payload values, set by the host before the page loads.
    bool initiallyProcessing = false;
    std::optional<std::string> initialAgentTaskId;
    std::optional<std::string> initialAgentTask;
    std::vector<std::filesystem::path> initialReferencePaths;
    bool initialSidebarExpanded = false;
    std::optional<std::string> detachedRootTaskId;
    bool isEmbedded() const { return isEmbedded_; }

    // Before loadContent(): an embedded page starts with the reveal off.
    void prepareEmbeddedPresentation();
    // The window-drag strip over the page's header, for windows of their own.
    void installDragArea();
    std::function<void()> onDragAreaDoubleClick() const { return onDragAreaDoubleClick_; }
    void setOnDragAreaDoubleClick(std::function<void()> action);
    void loadContent();
    void updateDragAreaHeight(double height);
    void updateDragAreaGeometry(double height, const std::vector<std::pair<double, double>>& interactiveRanges);

    bool hasReceivedReadyAck() const { return initDelivery_.hasReceivedReadyAck(); }
    // The page acknowledged its init: onReady once per handshake.
    void markReadyFromReact();
    // Not acknowledged, and a new handshake: the port awaited, then the payload until acknowledged.
    void restartHandshake();
    void sendInit(std::int64_t port);
    boost::json::object initPayload(std::int64_t port) const;

    // `function(arg0, …)` with the arguments as JSON values; results and errors are dropped.
    void callJS(std::string_view function, std::vector<boost::json::value> args = {});
    void callPage(std::string_view member, std::vector<boost::json::value> args = {});
    // Hands local files to the page ("onFilesPicked"); their folders become readable to its previews.
    void handFilesToPage(boost::json::array paths);
    void sendRegisterAndSelectAgent(const std::string& agentTaskId, const std::optional<std::string>& rootTaskId,
                                    const std::optional<std::string>& previousTaskId,
                                    const std::vector<std::filesystem::path>& referencePaths);
    // Tried every 0.1 s, at most 101 times, until the page's member exists.
    void callValidationJS(const std::string& member, boost::json::value argument);
    void sendFocusValidationRun(const std::string& requestId, const std::string& runId);

    // Drops and reference removals go to the capture `activeCapture` gives while it records.
    void routeFileDropsToFollowUpCapture(std::function<std::shared_ptr<AgentTaskCaptureViewModel>()> activeCapture);
    // The page's list of follow-up references follows the model's, the current one first.
    [[nodiscard]] runtime::Subscription mirrorFollowUpCaptureReferences(AgentTaskCaptureViewModel& model);

    // No further handshake step, confirmation, preview or message.
    void tearDown();

    void handleScriptMessage(const platform::ScriptMessage& message);
    platform::NavigationPolicy decidePolicy(const platform::NavigationAction& action) const;

    // The page's messages arrive from the main frame of a page under this folder only.
    const std::string& trustedPageRoot() const { return trustedPageRoot_; }
    const std::optional<std::pair<std::optional<std::string>, bool>>& lastReportedFocusedAgentStatus() const
    {
        return lastReportedFocusedAgentStatus_;
    }

private:
    AgentTaskResultWebView(std::shared_ptr<FirstClickWebView> webView, BackendPortProvider port,
                           std::string trustedPageRoot);
    void install();
    void navigationFinished();
    void handleBridgeMessage(std::string_view type, const boost::json::object& body);
    bool handleHostMessage(std::string_view type, const boost::json::object& body);
    bool handleFileMessage(std::string_view type, const boost::json::object& body);
    bool handleServiceMessage(std::string_view type, const boost::json::object& body);
    void handleAgentStatus(const boost::json::object& body);
    void savePastedImages(const boost::json::object& body);
    // The written files go to the page as picked ones, a failure as the page's own message.
    static boost::asio::awaitable<void> handPastedImagesToPage(std::weak_ptr<AgentTaskResultWebView> weak,
                                                               boost::asio::awaitable<std::vector<std::filesystem::path>> writing);
    void requestTokenConnect(const boost::json::object& body);
    void setTaskAutoApprove(std::string requestId, std::string rootTaskId, bool enabled);
    AgentTaskResultPageServices::AutoApproveConfirmations* taskAutoApproveConfirmations();
    void spawn(std::string name, boost::asio::awaitable<void> task);

    static boost::asio::awaitable<void> awaitPort(std::weak_ptr<AgentTaskResultWebView> weak,
                                                  std::uint64_t generation);
    static boost::asio::awaitable<void> retryValidationCall(std::weak_ptr<AgentTaskResultWebView> weak,
                                                            std::string script);
    static boost::asio::awaitable<void> changeTaskAutoApprove(std::weak_ptr<AgentTaskResultWebView> weak,
                                                              std::string requestId, std::string rootTaskId,
                                                              bool enabled);

    std::shared_ptr<FirstClickWebView> webView_;
    BackendPortProvider port_;
    std::string trustedPageRoot_;
    std::shared_ptr<WindowDragAreaView> dragArea_;
    std::function<void()> onDragAreaDoubleClick_;
    PageInitDelivery initDelivery_;
    std::uint64_t handshakeGeneration_ = 0;
    bool isTornDown_ = false;
    bool isEmbedded_ = false;
    std::unique_ptr<AgentTaskResultPageServices::FilePreviews> filePreviews_;
    std::unique_ptr<ArtifactPreviewBridgeMessages> previewMessages_;
    // Serves the page's inline previews from the folders of the files it was shown or handed.
    std::shared_ptr<LocalPreviewFileSchemeHandler> inlinePreviews_;
    std::unique_ptr<AgentTaskResultPageServices::AutoApproveConfirmations> confirmations_;
    std::optional<std::pair<std::optional<std::string>, bool>> lastReportedFocusedAgentStatus_;
    runtime::TaskScope tasks_{"AgentTaskResultWebView"};
};

} // namespace nuvlo
