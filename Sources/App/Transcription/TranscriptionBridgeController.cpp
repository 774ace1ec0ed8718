#include "App/Transcription/TranscriptionBridgeController.h"

#include "App/AppDelegate/AppDelegate.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/Transcription/PageIntentTask.h"
#include "App/Transcription/PageProtocol.h"
#include "App/Transcription/TranscriptionWidgetViewModel.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"

namespace nuvlo {

namespace {

using Lifecycle = TranscriptionRecordingLifecycle;

const char* bubbleMode(bool isRecording, bool isProcessing)
{
    if (isRecording)
        return "audioResponsive";
    return isProcessing ? "processing" : "ambient";
}

bool isRecordingOrStarting(const TranscriptionWidgetViewModel& model)
{
    return model.isRecording.get() || model.recordingLifecycle.get() == Lifecycle::starting ||
           model.pendingAutoStartRecording;
}

} // namespace

std::shared_ptr<TranscriptionBridgeController> TranscriptionBridgeController::make(
    std::shared_ptr<TranscriptionWidgetViewModel> viewModel, std::weak_ptr<TranscriptionBridgeOutput> output,
    ErrorPopover showErrorPopover, HotkeyService* hotkeyService)
{
    std::shared_ptr<TranscriptionBridgeController> bridge(
        new TranscriptionBridgeController(std::move(viewModel), std::move(output), std::move(showErrorPopover),
                                          hotkeyService ? *hotkeyService : HotkeyService::shared()));
    bridge->subscribe();
    return bridge;
}

TranscriptionBridgeController::TranscriptionBridgeController(std::shared_ptr<TranscriptionWidgetViewModel> viewModel,
                                                             std::weak_ptr<TranscriptionBridgeOutput> output,
                                                             ErrorPopover showErrorPopover, HotkeyService& hotkeyService)
    : viewModel_(std::move(viewModel))
    , output_(std::move(output))
    , showErrorPopover_(std::move(showErrorPopover))
    , hotkeyService_(hotkeyService)
{
}

TranscriptionBridgeController::~TranscriptionBridgeController()
{
    cancellables_.clear();
    tasks_.close();
}

void TranscriptionBridgeController::subscribe()
{
    std::weak_ptr<TranscriptionBridgeController> weak = weak_from_this();
    debounce_ = std::make_unique<PageChangeDebounce>(debounce, [weak] {
        if (auto self = weak.lock())
            self->emitSnapshot(false);
    });
    cancellables_.push_back(debounce_->follow(viewModel_->objectWillChange));
    // Levels bypass the debounce; the current level is not a change.
    cancellables_.push_back(viewModel_->audioLevelSubject.subscribeToChanges([weak](const float& level) {
        auto self = weak.lock();
        auto output = self ? self->output() : nullptr;
        if (output)
            output->sendMeter(level);
    }));
}

boost::json::object TranscriptionBridgeController::buildSnapshotPayload() const
{
    const auto& model = *viewModel_;
    boost::json::array models;
    for (const auto& option : model.availableTranscriptionModels.get())
        models.push_back(boost::json::object{
            {"id", option.id}, {"displayName", option.displayName}, {"isApiModel", option.isApiModel}});
    boost::json::value hotkey = nullptr;
    if (const auto found = hotkeyService_.hotkeyBindings.find("transcribe_audio");
        found != hotkeyService_.hotkeyBindings.end())
        hotkey = found->second.displayString();
    const bool isRecording = model.isRecording.get();
    const bool isProcessing = model.isProcessingRecording.get();
    boost::json::value error = nullptr;
    if (model.error.get())
        error = *model.error.get();
    return {
        {"isRecording", isRecording},
        {"isStartingRecording",
         model.recordingLifecycle.get() == Lifecycle::starting || model.pendingAutoStartRecording},
        {"isProcessingRecording", isProcessing},
        {"isConnected", model.isConnected.get()},
        {"isModelReady", model.isModelReady.get()},
        {"isModelLoading", model.isModelLoading.get()},
        {"error", std::move(error)},
        {"transcriptionText", model.transcriptionText.get()},
        {"audioLevel", double(model.audioLevelSubject.get())},
        {"elapsedSeconds", model.elapsedSeconds.get()},
        {"isMinimized", model.isMinimized.get()},
        {"canToggleRecording", model.canToggleRecording()},
        {"currentTranscriptionModelId", model.currentTranscriptionModelId.get()},
        {"availableTranscriptionModels", std::move(models)},
        {"isSwappingTranscriptionModel", model.isSwappingTranscriptionModel.get()},
        {"hotkeyDisplayString", std::move(hotkey)},
        {"bubbleMode", bubbleMode(isRecording, isProcessing)},
        {"bubbleColors", resolveBubbleColorsJSON(isRecording, isProcessing)},
    };
}

boost::json::object TranscriptionBridgeController::resolveBubbleColorsJSON(bool isRecording, bool isProcessing)
{
    using Colors = AestheticSystem::Colors;
    const auto& user = AestheticSystem::user();
    const auto pair = [](const platform::Color& base, const platform::Color& accent) {
        return boost::json::object{{"base", AestheticWebPayload::colorToHex(base)},
                                   {"accent", AestheticWebPayload::colorToHex(accent)}};
    };
    if (isRecording)
        return pair(Colors::recordingBase(), Colors::recordingAccent());
    if (isProcessing)
        return pair(user.processingBase, user.processingAccent);
    return pair(Colors::readyBase(), Colors::readyAccent());
}

void TranscriptionBridgeController::emitSnapshot(bool forceSnapshot)
{
    auto payload = buildSnapshotPayload();
    auto signed_ = payload;
    signed_.erase("audioLevel");
    const auto message = revisions_.next(PageProtocol::sortedSignature(signed_), forceSnapshot);
    auto output = this->output();
    if (!message || !output)
        return;
    if (message->kind == PageStateRevisions::Kind::snapshot)
        output->sendSnapshot(message->revision, std::move(payload));
    else
        output->sendDelta(message->revision, std::move(payload));
}

std::optional<TranscriptionBridgeOutput::AnchorRect> TranscriptionBridgeController::nativeAnchorRect(
    const boost::json::object& rect)
{
    TranscriptionBridgeOutput::AnchorRect anchor;
    for (const char* key : {"x", "y", "width", "height"}) {
        const auto* value = rect.if_contains(key);
        if (!value || !value->is_number())
            return std::nullopt;
        anchor[key] = value->to_number<double>();
    }
    return anchor;
}

void TranscriptionBridgeController::later(
    std::string name, std::function<boost::asio::awaitable<void>(std::shared_ptr<TranscriptionWidgetViewModel>)> action)
{
    spawnPageIntentOperation(tasks_, std::move(name), viewModel_, std::move(action));
}

void TranscriptionBridgeController::handle(const boost::json::object& intent)
{
    const auto type = PageProtocol::messageType(intent);
    if (!type)
        return;
    auto& model = *viewModel_;
    if (*type == "toggleRecording") {
        later("toggle recording", [](auto model) { return model->toggleRecording(); });
    } else if (*type == "cancelRecording") {
        later("cancel recording", [](auto model) { return model->cancelRecording(); });
    } else if (*type == "toggleMinimizedState") {
        model.toggleMinimizedState();
    } else if (*type == "close") {
        close();
    } else if (*type == "clearTranscription") {
        model.clearTranscription();
    } else if (*type == "copyToClipboard") {
        model.copyToClipboard();
    } else if (*type == "selectTranscriptionModel") {
        const auto* identifier = intent.if_contains("modelId");
        if (!identifier || !identifier->is_string())
            return;
        later("select model", [identifier = std::string(identifier->get_string())](auto model) {
            return model->swapTranscriptionModel(identifier);
        });
    } else if (*type == "showTranscriptionModelMenu") {
        const auto* rect = intent.if_contains("anchorRect");
        const auto anchor = rect && rect->is_object() ? nativeAnchorRect(rect->get_object()) : std::nullopt;
        auto output = this->output();
        if (!anchor || !output)
            return;
        std::weak_ptr<TranscriptionBridgeController> weak = weak_from_this();
        output->showTranscriptionModelPicker(model.availableTranscriptionModels.get(),
                                             model.currentTranscriptionModelId.get(), *anchor,
                                             [weak](std::string identifier) {
                                                 if (auto self = weak.lock())
                                                     self->later("select model", [identifier](auto model) {
                                                         return model->swapTranscriptionModel(identifier);
                                                     });
                                             });
    } else if (*type == "openSystemMicrophoneSettings") {
        platform::environment().workspace->openURL(microphoneSettingsURL);
    } else if (*type == "showErrorPopover") {
        const auto& error = model.error.get();
        if (error && !error->empty() && showErrorPopover_)
            showErrorPopover_(*error);
    }
}

void TranscriptionBridgeController::close()
{
    later("close widget", [](std::shared_ptr<TranscriptionWidgetViewModel> model) -> boost::asio::awaitable<void> {
        if (isRecordingOrStarting(*model)) {
            auto cancelling = model->cancelRecording();
            co_await std::move(cancelling);
        }
        const auto delegate = AppDelegate::current();
        if (delegate && delegate->statusBarManager)
            delegate->statusBarManager->toggleTranscriptionWidget();
    });
}

} // namespace nuvlo
