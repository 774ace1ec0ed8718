#include <boost/json/value.hpp>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWebView.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureModelPickerPopover.h"
#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"
#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "Platform/Application.h"
#include "Platform/FilePanels.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Popover.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/StartedLater.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Platform/Workspace.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"
#include "Support/UUIDText.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/PageChangeThrottle.h"
#include "Support/Windows/FilePanelPresentation.h"
#include "Support/Windows/NativeModelPickerPopoverSupport.h"
#include "Support/Windows/PageGivenSize.h"

namespace nuvlo {

namespace {

using CaptureController = AgentTaskCaptureInputWindowController;

template <class T>
runtime::Subscription followCaptureModelChange(runtime::Observable<T>& value, const std::function<void()>& signal)
{
    return value.subscribeToChanges([signal](const T&) { signal(); });
}

std::vector<std::filesystem::path> captureFileURLPaths(const std::vector<std::string>& urls)
{
    std::vector<std::filesystem::path> paths;
    for (const auto& url : urls)
        if (const auto path = FileURL::path(url))
            paths.emplace_back(*path);
    return paths;
}

} // namespace

void AgentTaskCaptureInputWindowController::wireModel()
{
    std::weak_ptr<CaptureController> weak = weak_from_this();
    viewModel->onCaptureCanceled = [weak] {
        if (auto controller = weak.lock())
            controller->hideWithoutCanceling();
    };
    viewModel->onCaptureComplete = [weak] {
        auto controller = weak.lock();
        if (!controller)
            return;
        controller->tasks_.spawn("capture hand-off", [](std::weak_ptr<CaptureController> weak) -> boost::asio::awaitable<void> {
            if (!co_await runtime::sleepFor(handoffDelay))
                co_return;
            if (auto controller = weak.lock())
                controller->handoffToResultWidget();
        }(weak));
    };
    // A spoken request opens its widget before its upload starts, or before its failure is told.
    viewModel->onRecordingSubmitted = [weak](bool) {
        if (auto controller = weak.lock())
            controller->handoffToResultWidget();
    };
    subscriptions_.push_back(viewModel->sizeUpdateRequest.subscribe([weak](const platform::Size& requested) {
        if (auto controller = weak.lock())
            controller->resizeWindow(requested);
    }));
    snapshotThrottle_ = std::make_unique<PageChangeThrottle>(pageUpdateInterval, [weak] {
        if (auto controller = weak.lock())
            controller->pushSnapshot();
    });
    audioLevelThrottle_ = std::make_unique<PageChangeThrottle>(pageUpdateInterval, [weak] {
        if (auto controller = weak.lock())
            controller->pushAudioLevel();
    });
    const std::function<void()> changed = [weak] {
        if (auto controller = weak.lock(); controller && controller->snapshotThrottle_)
            controller->snapshotThrottle_->signal();
    };
    auto& model = *viewModel;
    subscriptions_.push_back(followCaptureModelChange(model.isCapturing, changed));
    subscriptions_.push_back(followCaptureModelChange(model.remainingSeconds, changed));
    subscriptions_.push_back(followCaptureModelChange(model.progressPercentage, changed));
    subscriptions_.push_back(followCaptureModelChange(model.statusMessage, changed));
    subscriptions_.push_back(followCaptureModelChange(model.wordsDetected, changed));
    subscriptions_.push_back(followCaptureModelChange(model.silenceDetectionActive, changed));
    subscriptions_.push_back(followCaptureModelChange(model.silenceRemaining, changed));
    subscriptions_.push_back(followCaptureModelChange(model.useIntelligentCapture, changed));
    subscriptions_.push_back(followCaptureModelChange(model.isTextEntryMode, changed));
    subscriptions_.push_back(followCaptureModelChange(model.textPrompt, changed));
    subscriptions_.push_back(followCaptureModelChange(model.isSubmittingTextPrompt, changed));
    subscriptions_.push_back(followCaptureModelChange(model.selectedAgentTaskModelId, changed));
    subscriptions_.push_back(followCaptureModelChange(model.referencePaths, changed));
    subscriptions_.push_back(followCaptureModelChange(model.audioLevel, std::function<void()>([weak] {
        if (auto controller = weak.lock(); controller && controller->audioLevelThrottle_)
            controller->audioLevelThrottle_->signal();
    })));
}

void AgentTaskCaptureInputWindowController::wirePage()
{
    std::weak_ptr<CaptureController> weak = weak_from_this();
    hostWebView_->onReactReady = [weak] {
        if (auto controller = weak.lock())
            controller->sendInit();
    };
    hostWebView_->onMessage = [weak](const CaptureInputMessage& message) {
        if (auto controller = weak.lock())
            controller->handle(message);
    };
    hostWebView_->onFilesDropped = [weak](const std::vector<std::filesystem::path>& paths) {
        auto controller = weak.lock();
        if (controller && controller->viewModel)
            controller->viewModel->addReferencePaths(paths);
    };
}

// Every snapshot built takes the next revision, sent or not.
std::optional<CaptureSnapshot> AgentTaskCaptureInputWindowController::nextSnapshot()
{
    if (!viewModel || !hostWebView_)
        return std::nullopt;
    return CaptureSnapshot::from(*viewModel, isDraggingOver_, snapshotRevisions_.next(std::nullopt, true)->revision);
}

void AgentTaskCaptureInputWindowController::pushSnapshot()
{
    if (const auto snapshot = nextSnapshot())
        hostWebView_->callJS("window.nuvloAgentTaskCapture.onSnapshot", {snapshot->jsonObject()});
}

void AgentTaskCaptureInputWindowController::sendInit()
{
    if (const auto snapshot = nextSnapshot())
        hostWebView_->sendInit(*snapshot);
}

void AgentTaskCaptureInputWindowController::pushAudioLevel()
{
    if (!viewModel || !hostWebView_)
        return;
    hostWebView_->callJS("window.nuvloAgentTaskCapture.onAudioLevel",
                         {double(viewModel->audioLevel.get()), ++audioRevision_});
}

void AgentTaskCaptureInputWindowController::refreshAppearance()
{
    if (hostWebView_) {
        hostWebView_->callJS("window.nuvloAgentTaskCapture.onThemeChanged", {AestheticWebPayload::themePayload()});
        hostWebView_->callJS("window.nuvloAgentTaskCapture.onFontsChanged", {AestheticWebPayload::fontPayload()});
    }
    if (viewModel)
        viewModel->requestCapturePanelResizeForCurrentState();
}

void AgentTaskCaptureInputWindowController::handle(const CaptureInputMessage& message)
{
    using Type = CaptureInputMessage::Type;
    // A message after the panel went finds nothing to act on.
    if (!panel_ || !viewModel)
        return;
    auto& model = *viewModel;
    switch (message.type) {
    case Type::requestSnapshot: pushSnapshot(); break;
    case Type::requestCaptureResize: resizeWindow(message.size); break;
    case Type::captureHeaderExtent:
        // The header lies within the page: a taller one would also make the collapsed panel as tall.
        if (PageGivenSize::lengthWithin(message.height, hostWebView_->webView()->bounds().size.height) &&
            message.height != captureHeaderExtent_) {
            captureHeaderExtent_ = message.height;
            hostWebView_->setDragAreaHeight(message.height);
        }
        break;
    case Type::toggleWindowCollapse: applyWindowCollapse(message.flag); break;
    case Type::enterVoiceMode: model.enterVoiceMode(); break;
    case Type::enterTextEntryMode: model.enterTextEntryMode(); break;
    case Type::updateTextDraft: model.textPrompt.set(message.text); break;
    case Type::submitTextPrompt: submitTextPrompt(message); break;
    case Type::setSelectedModel: model.selectedAgentTaskModelId.set(message.modelId); break;
    case Type::showNativeModelPicker: presentNativeModelPicker(message.models, message.modelId, message.anchorRect); break;
    case Type::cancelCapture: closeFromShortcut(); break;
    case Type::pickReferenceFiles: presentReferenceFilePicker(); break;
    case Type::removeReferencePath: model.removeReferencePath(message.index); break;
    case Type::openReferencePath: openReference(message.text); break;
    case Type::filesDropped: model.addReferencePaths({message.texts.begin(), message.texts.end()}); break;
    case Type::savePastedImages: savePastedImages(message.texts); break;
    case Type::setDraggingOver:
        isDraggingOver_ = message.flag;
        pushSnapshot();
        break;
    case Type::showHistory: AgentTaskResultWidgetController::showStandaloneHistory(panel_->frame()); break;
    case Type::captureInputReady:
    case Type::unknown: break;
    }
}

void AgentTaskCaptureInputWindowController::submitTextPrompt(const CaptureInputMessage& message)
{
    auto& model = *viewModel;
    if (isBlank(message.text) || model.isSubmittingTextPrompt.get() || model.hasCompleted)
        return;
    model.textPrompt.set(message.text);
    model.selectedAgentTaskModelId.set(message.modelId);
    model.isSubmittingTextPrompt.set(true);
    tasks_.spawn("typed submission", [](std::shared_ptr<AgentTaskCaptureViewModel> model,
                                        std::optional<std::string> modelId) -> boost::asio::awaitable<void> {
        co_await model->submitTextPrompt(std::move(modelId));
    }(viewModel, message.modelId));
}

// Only a path the model holds, and only as the one open policy allows: the page can make the
// workspace open nothing else, nor run a dropped script.
void AgentTaskCaptureInputWindowController::openReference(const std::string& path)
{
    const auto& references = viewModel->referencePaths.get();
    if (std::find(references.begin(), references.end(), std::filesystem::path(path)) == references.end())
        return;
    auto& environment = platform::environment();
    BridgeOpenPolicy::openLocalFile(FileURL::fromPath(path), *environment.workspace, *environment.fileSystem);
}

void AgentTaskCaptureInputWindowController::presentNativeModelPicker(const std::vector<ModelPickerOption>& models,
                                                                     const std::optional<std::string>& selectedModelId,
                                                                     const platform::Rect& anchorRect)
{
    if (!viewModel || !hostWebView_ || models.empty())
        return;
    if (auto open = std::exchange(modelPickerPopover_, nullptr))
        open->close();
    std::weak_ptr<CaptureController> weak = weak_from_this();
    std::weak_ptr<AgentTaskCaptureViewModel> weakModel = viewModel;
    auto& view = *hostWebView_->webView();
    modelPickerPopover_ = NativeModelPickerPopoverSupport::present(
        AgentTaskCaptureModelPickerPopover::make(models, selectedModelId),
        [weak, weakModel](std::string id) {
            if (auto model = weakModel.lock())
                model->selectedAgentTaskModelId.set(std::move(id));
            if (auto controller = weak.lock())
                controller->modelPickerPopover_.reset();
        },
        NativeModelPickerPopoverSupport::anchor(view, anchorRect), view);
}

void AgentTaskCaptureInputWindowController::presentReferenceFilePicker()
{
    if (referenceFilePicker_ || !viewModel)
        return;
    auto panel = FilePanelPresentation::makeAttachmentPicker();
    referenceFilePicker_ = panel;
    std::weak_ptr<CaptureController> weak = weak_from_this();
    std::weak_ptr<AgentTaskCaptureViewModel> weakModel = viewModel;
    std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    FilePanelPresentation::beginAboveFloatingWindows(*panel, [weak, weakModel, weakPanel](platform::ModalResponse response) {
        auto controller = weak.lock();
        if (controller)
            controller->referenceFilePicker_.reset();
        auto shown = weakPanel.lock();
        if (!controller || !shown || response != platform::modalResponseOK)
            return;
        auto paths = captureFileURLPaths(shown->urls());
        if (paths.empty())
            return;
        controller->tasks_.spawn("attach chosen files", runtime::startedLater(
            [](std::weak_ptr<AgentTaskCaptureViewModel> weakModel, std::vector<std::filesystem::path> paths) -> boost::asio::awaitable<void> {
                if (auto model = weakModel.lock())
                    model->addReferencePaths(paths);
                co_return;
            }(weakModel, std::move(paths))));
    });
}

void AgentTaskCaptureInputWindowController::savePastedImages(const std::vector<std::string>& dataURLs)
{
    if (!viewModel)
        return;
    auto writing = ConversationPastedImageAttachmentWriter::writeInBackground(
        dataURLs, "capture_paste", runtime::Runtime::current().clock().wallNow(), std::nullopt);
    tasks_.spawn("save pasted images", attachPastedImages(weak_from_this(), std::move(writing)));
}

boost::asio::awaitable<void> AgentTaskCaptureInputWindowController::attachPastedImages(
    std::weak_ptr<AgentTaskCaptureInputWindowController> weak, boost::asio::awaitable<std::vector<std::filesystem::path>> writing)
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
    auto controller = weak.lock();
    if (!controller || !controller->viewModel)
        co_return;
    if (failure) {
        DevLogger::shared().warning("[AgentTaskCaptureInput] Could not save pasted images: " + *failure, "AgentTaskCapture");
        platform::environment().application->beep();
        co_return;
    }
    controller->viewModel->addReferencePaths(files);
}

void AgentTaskCaptureInputWindowController::handoffToResultWidget()
{
    // Once: the panel went with the first hand-off.
    if (!isShowing_)
        return;
    if (!viewModel) {
        hideWithoutCanceling();
        return;
    }
    const auto& model = *viewModel;
    const auto agentTaskId = model.preGeneratedAgentTaskId.value_or(newUUIDText());
    std::optional<std::string> initialText;
    if (model.isTextEntryMode.get())
        initialText = std::string(trimmingWhiteSpace(model.textPrompt.get()));
    const auto anchor = panel_ ? std::optional(panel_->frame()) : lastCaptureWidgetFrame_;
    const auto references = model.referencePaths.get();
    if (const auto board = AgentTaskResultPresentationCoordinator::shared().boardTarget()) {
        board->dispatchOrQueueWebCommand({AgentTaskResultPendingWebCommand::Register{agentTaskId, references}});
    } else {
        using Placement = AgentTaskResultWidgetController::Placement;
        AgentTaskResultWidgetController::sharedOrMake()->show(
            anchor ? Placement::topRightOfScreen(*anchor) : Placement::topRight(), false, agentTaskId, true, initialText,
            references);
    }
    hideWithoutCanceling();
}

} // namespace nuvlo
