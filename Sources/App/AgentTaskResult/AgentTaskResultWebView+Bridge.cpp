// The result page's messages on "agentTaskBridge" and what the host does with each.
#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/ArtifactPreviews/ArtifactPreviewBridgeMessages.h"

#include <boost/json/array.hpp>
#include <fmt/format.h>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "App/ProblemReport/ProblemReportService.h"
#include "Platform/FilePanels.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/WebView.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AgentTasks/CommandApprovalAPI.h"
#include "Services/Connections/ConnectionTokenEntryCoordinator.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"
#include "Support/WebView/PageClipboard.h"
#include "Support/WebView/TrustedPageFrame.h"
#include "Support/Windows/FilePanelPresentation.h"

namespace nuvlo {

namespace {

std::optional<std::string> bridgeText(const boost::json::object& body, const char* key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_string() ? std::optional<std::string>(value->get_string()) : std::nullopt;
}

std::optional<std::string> bridgeNonEmptyText(const boost::json::object& body, const char* key)
{
    auto text = bridgeText(body, key);
    return text && !text->empty() ? text : std::nullopt;
}

std::optional<double> bridgeNumber(const boost::json::object& body, const char* key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_number() ? std::optional(value->to_number<double>()) : std::nullopt;
}

bool bridgeFlag(const boost::json::object& body, const char* key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_bool() && value->get_bool();
}

platform::FileSystem& bridgeFiles() { return *platform::environment().fileSystem; }
platform::Workspace& bridgeWorkspace() { return *platform::environment().workspace; }

} // namespace

void AgentTaskResultWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    if (message.name == logHandlerName || isTornDown_)
        return;
    if (message.name != handlerName || !TrustedPageFrame::isTrustedMainFrame(message, trustedPageRoot_) ||
        !message.body.is_object())
        return;
    const auto& body = message.body.get_object();
    const auto* type = body.if_contains("type");
    if (!type || !type->is_string())
        return;
    const std::string name(type->get_string());
    handleBridgeMessage(name, body);
}

void AgentTaskResultWebView::handleBridgeMessage(std::string_view type, const boost::json::object& body)
{
    if (!handleHostMessage(type, body) && !handleFileMessage(type, body) && !previewMessages_->handle(type, body))
        handleServiceMessage(type, body);
}

bool AgentTaskResultWebView::handleHostMessage(std::string_view type, const boost::json::object& body)
{
    auto call = [](const std::function<void()>& callback) {
        if (const auto copy = callback)
            copy();
    };
    if (type == "resultWidgetReady") {
        markReadyFromReact();
    } else if (type == "closeWidget") {
        call(onClose);
    } else if (type == "minimizeWidget") {
        call(onMinimize);
    } else if (type == "widgetHeaderHeight") {
        if (const auto height = bridgeNumber(body, "height"))
            updateDragAreaHeight(*height);
    } else if (type == "widgetHeaderDragGeometry") {
        const auto height = bridgeNumber(body, "height");
        const auto* ranges = body.if_contains("interactiveRanges");
        if (!height || !ranges || !ranges->is_array())
            return true;
        std::vector<std::pair<double, double>> kept;
        for (const auto& range : ranges->get_array()) {
            if (!range.is_object())
                return true;
            const auto start = bridgeNumber(range.get_object(), "start");
            const auto end = bridgeNumber(range.get_object(), "end");
            if (start && end)
                kept.emplace_back(*start, *end);
        }
        updateDragAreaGeometry(*height, kept);
    } else if (type == "requestResize") {
        const auto width = bridgeNumber(body, "width");
        const auto height = bridgeNumber(body, "height");
        if (width && height && onResize) {
            const auto intent = bridgeText(body, "resizeIntent");
            onResize({{*width, *height},
                      AgentTaskResultResizeRequest::intentNamed(intent ? std::optional<std::string_view>(*intent) : std::nullopt),
                      bridgeNumber(body, "minimumWidth")});
        }
    } else if (type == "startFollowUpCapture") {
        const auto root = bridgeText(body, "rootTaskId");
        if (root && onStartFollowUpCapture)
            onStartFollowUpCapture(*root, bridgeText(body, "previousTaskId"));
    } else if (type == "stopFollowUpCapture") {
        call(onStopFollowUpCapture);
    } else if (type == "cancelFollowUpCapture") {
        call(onCancelFollowUpCapture);
    } else if (type == "removeFollowUpCaptureReference") {
        const auto index = json::integerMember<std::int64_t>(body, "index");
        if (index && onRemoveFollowUpCaptureReference)
            onRemoveFollowUpCaptureReference(*index);
    } else if (type == "startNewAgentTaskCapture") {
        const auto id = bridgeText(body, "preGeneratedId");
        if (id && onStartNewAgentTaskCapture)
            onStartNewAgentTaskCapture(*id);
    } else if (type == "stopNewAgentTaskCapture") {
        call(onStopNewAgentTaskCapture);
    } else if (type == "cancelNewAgentTaskCapture") {
        call(onCancelNewAgentTaskCapture);
    } else if (type == "startRefinementRecording") {
        call(onStartRefinementRecording);
    } else if (type == "stopRefinementRecording") {
        call(onStopRefinementRecording);
    } else if (type == "cancelRunningAgentTask") {
        const auto id = bridgeNonEmptyText(body, "agentTaskId");
        if (id && onCancelRunningAgentTask)
            onCancelRunningAgentTask(*id);
    } else if (type == "reportAgentTaskCancellationStage") {
        const auto id = bridgeNonEmptyText(body, "agentTaskId");
        const auto stage = bridgeNonEmptyText(body, "stage");
        if (id && stage && onReportAgentTaskCancellationStage)
            onReportAgentTaskCancellationStage(*id, *stage);
    } else if (type == "openDetachedAgentTask") {
        const auto root = bridgeNonEmptyText(body, "rootTaskId");
        if (root && onOpenDetachedAgentTask)
            onOpenDetachedAgentTask(*root);
    } else if (type == "openAgentTaskOrigin") {
        const auto originType = bridgeNonEmptyText(body, "originType");
        const auto originId = bridgeNonEmptyText(body, "originId");
        if (originType && originId && onOpenAgentTaskOrigin)
            onOpenAgentTaskOrigin(*originType, *originId);
    } else if (type == "validationRunFocused") {
        const auto state = AgentTaskValidationRunFocusState::fromBridgePayload(body);
        if (state && onValidationRunFocused)
            onValidationRunFocused(*state);
    } else if (type == "agentStatusChanged") {
        handleAgentStatus(body);
    } else if (type == "unfocusedAgentTaskCompleted") {
        call(onUnfocusedAgentTaskCompleted);
    } else {
        return false;
    }
    return true;
}

void AgentTaskResultWebView::handleAgentStatus(const boost::json::object& body)
{
    const auto id = bridgeText(body, "agentTaskId");
    const bool isProcessing = bridgeFlag(body, "isProcessing");
    const bool isTerminal = bridgeFlag(body, "isTerminal");
    const auto& previous = lastReportedFocusedAgentStatus_;
    const bool completed = previous && id && !id->empty() && previous->first == id && previous->second && !isProcessing &&
                           isTerminal;
    lastReportedFocusedAgentStatus_ = std::pair(id, isProcessing);
    if (const auto changed = onAgentStatusChanged)
        changed(id, isProcessing, bridgeFlag(body, "hasResult"), isTerminal, bridgeFlag(body, "supportsFollowUp"));
    if (const auto done = onFocusedAgentTaskCompleted; completed && done)
        done();
}

bool AgentTaskResultWebView::handleFileMessage(std::string_view type, const boost::json::object& body)
{
    if (type == "copyToClipboard" || type == "copyRichTextToClipboard") {
        if (const auto text = bridgeText(body, "text"))
            copyPageTextToPasteboard(*text, type == "copyRichTextToClipboard");
    } else if (type == "openExternalUrl") {
        const auto url = bridgeText(body, "url");
        if (url && url->find(':') != std::string::npos)
            BridgeOpenPolicy::openExternalURL(*url, bridgeWorkspace(), bridgeFiles());
    } else if (type == "pickFiles") {
        auto panel = FilePanelPresentation::makeAttachmentPicker();
        std::weak_ptr<AgentTaskResultWebView> weak = weak_from_this();
        FilePanelPresentation::beginChoosingPaths(panel, [weak](std::vector<std::string> paths) {
            auto self = weak.lock();
            if (self && !paths.empty())
                self->handFilesToPage(boost::json::array(paths.begin(), paths.end()));
        });
    } else if (type == "savePastedImages") {
        savePastedImages(body);
    } else {
        return false;
    }
    return true;
}

void AgentTaskResultWebView::handFilesToPage(boost::json::array paths)
{
    for (const auto& path : paths)
        if (path.is_string())
            inlinePreviews_->grantFolderOf(std::string(path.get_string()));
    callPage("onFilesPicked", {std::move(paths)});
}

void AgentTaskResultWebView::savePastedImages(const boost::json::object& body)
{
    std::vector<std::string> dataURLs;
    if (const auto* list = body.if_contains("dataUrls"); list && list->is_array())
        for (const auto& item : list->get_array())
            if (item.is_string())
                dataURLs.emplace_back(item.get_string());
    const auto& write = AgentTaskResultPageServices::installed().writePastedImages;
    if (dataURLs.empty() || !write)
        return;
    spawn("save pasted images", handPastedImagesToPage(weak_from_this(), write(std::move(dataURLs), "task_paste")));
}

boost::asio::awaitable<void> AgentTaskResultWebView::handPastedImagesToPage(
    std::weak_ptr<AgentTaskResultWebView> weak, boost::asio::awaitable<std::vector<std::filesystem::path>> writing)
{
    std::vector<std::filesystem::path> files;
    std::optional<std::string> failure;
    try {
        files = co_await std::move(writing);
    } catch (const std::exception& error) {
        if (runtime::isCancellation(std::current_exception()))
            throw;
        failure = error.what();
    }
    auto self = weak.lock();
    if (!self)
        co_return;
    if (failure) {
        self->callPage("onPastedImagesFailed", {boost::json::string(*failure)});
        co_return;
    }
    if (files.empty())
        co_return;
    boost::json::array paths;
    for (const auto& file : files)
        paths.emplace_back(file.string());
    self->handFilesToPage(std::move(paths));
}

bool AgentTaskResultWebView::handleServiceMessage(std::string_view type, const boost::json::object& body)
{
    if (type == "reportProblem" || type == "showDiagnosticLogs") {
        auto source = bridgeNonEmptyText(body, "source").value_or("agent_task_run_card");
        std::optional<std::string> detail;
        if (const auto text = bridgeText(body, "detail"); text && !trimmingWhiteSpace(*text).empty())
            detail = std::string(trimmingWhiteSpace(*text));
        spawn("problem report", ProblemReportService::report(std::move(source), std::move(detail),
                                                             type == "reportProblem", ProblemReportDestination::mail,
                                                             AgentTaskResultPageServices::installed().client(), bridgeWorkspace()));
    } else if (type == "requestTokenConnect") {
        requestTokenConnect(body);
    } else if (type == "requestTokenConnectCancel") {
        const auto requestId = bridgeNonEmptyText(body, "requestId");
        if (!requestId)
            return true;
        if (const auto& cancel = AgentTaskResultPageServices::installed().cancelTokenRequest)
            cancel(*requestId);
        callPage("onTokenConnectResult", {boost::json::object{{"requestId", *requestId}, {"status", "canceled"}}});
    } else if (type == "setTaskAutoApprove") {
        auto requestId = bridgeNonEmptyText(body, "requestId");
        auto rootTaskId = bridgeNonEmptyText(body, "rootTaskId");
        const auto* enabled = body.if_contains("enabled");
        if (requestId && rootTaskId && enabled && enabled->is_bool())
            setTaskAutoApprove(std::move(*requestId), std::move(*rootTaskId), enabled->get_bool());
    } else if (type == "confirmTaskAutoApprove") {
        const auto requestId = bridgeNonEmptyText(body, "requestId");
        const auto* allow = body.if_contains("allow");
        if (requestId && allow && allow->is_bool())
            if (auto* confirmations = taskAutoApproveConfirmations())
                confirmations->resolve(*requestId, allow->get_bool());
    } else {
        return false;
    }
    return true;
}

void AgentTaskResultWebView::requestTokenConnect(const boost::json::object& body)
{
    const auto requestId = bridgeNonEmptyText(body, "requestId");
    const auto friendlyName = bridgeText(body, "friendlyName");
    if (!requestId || !friendlyName)
        return;
    std::optional<std::string> description;
    if (const auto text = bridgeText(body, "description"); text && !trimmingWhiteSpace(*text).empty())
        description = std::string(trimmingWhiteSpace(*text));
    const auto token = bridgeText(body, "token").value_or("");
    const auto& submit = AgentTaskResultPageServices::installed().submitToken;
    if (!ConnectionTokenEntryCoordinator::shared().entries.contains(*requestId) || !submit) {
        callPage("onTokenConnectResult", {boost::json::object{{"requestId", *requestId},
                                                              {"status", "failed"},
                                                              {"message", "This connection request is no longer waiting."}}});
        return;
    }
    std::weak_ptr<AgentTaskResultWebView> weak = weak_from_this();
    submit(*requestId, *friendlyName, description, token, [weak](boost::json::object result) {
        if (auto self = weak.lock())
            self->callPage("onTokenConnectResult", {std::move(result)});
    });
}

AgentTaskResultPageServices::AutoApproveConfirmations* AgentTaskResultWebView::taskAutoApproveConfirmations()
{
    if (!confirmations_)
        if (const auto& make = AgentTaskResultPageServices::installed().makeAutoApproveConfirmations) {
            std::weak_ptr<AgentTaskResultWebView> weak = weak_from_this();
            confirmations_ = make([weak](const std::string& requestId, const ExecutionApprovalRiskPrompt& prompt) {
                if (auto self = weak.lock())
                    self->callPage("onTaskAutoApproveConfirmationRequested",
                                   {boost::json::object{
                                       {"requestId", requestId}, {"title", prompt.title}, {"message", prompt.message}}});
            });
        }
    return confirmations_.get();
}

void AgentTaskResultWebView::setTaskAutoApprove(std::string requestId, std::string rootTaskId, bool enabled)
{
    spawn("task auto-approve", changeTaskAutoApprove(weak_from_this(), std::move(requestId), std::move(rootTaskId), enabled));
}

boost::asio::awaitable<void> AgentTaskResultWebView::changeTaskAutoApprove(std::weak_ptr<AgentTaskResultWebView> weak,
                                                                           std::string requestId, std::string rootTaskId,
                                                                           bool enabled)
{
    ExecutionApprovalRiskConfirmation::Confirm confirm =
        [weak, requestId](ExecutionApprovalRiskPrompt prompt) -> boost::asio::awaitable<bool> {
        auto self = weak.lock();
        auto* confirmations = self ? self->taskAutoApproveConfirmations() : nullptr;
        if (!confirmations)
            co_return false;
        auto id = requestId;
        auto asked = confirmations->confirm(std::move(id), std::move(prompt));
        self.reset();
        co_return co_await std::move(asked);
    };
    boost::json::object result{{"requestId", requestId}, {"rootTaskId", rootTaskId}};
    try {
        auto root = rootTaskId;
        const auto outcome = co_await nuvlo::setTaskAutoApprove(AgentTaskResultPageServices::installed().client(), std::move(root), enabled, confirm);
        result["status"] = "applied";
        result["enabled"] = outcome.enabled;
        result["approvedWaiting"] = outcome.approvedWaiting;
    } catch (const ExecutionApprovalRiskConfirmationError&) {
        result["status"] = "declined";
        result["enabled"] = !enabled;
        result["approvedWaiting"] = 0;
    } catch (const std::exception& error) {
        result["status"] = "failed";
        result["enabled"] = !enabled;
        result["approvedWaiting"] = 0;
        result["message"] = "Auto-approve could not be changed.";
        DevLogger::shared().error(fmt::format("Could not change a task's auto-approve switch: {}", error.what()),
                                  "TaskAutoApprove");
    }
    if (auto self = weak.lock())
        self->callPage("onTaskAutoApproveResult", {std::move(result)});
}

} // namespace nuvlo
