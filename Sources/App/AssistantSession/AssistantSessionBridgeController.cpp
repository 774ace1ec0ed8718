#include "App/AssistantSession/AssistantSessionBridgeController.h"

#include "App/AssistantOutputHistory/AssistantOutputHistoryWindowController.h"
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Transcription/PageIntentTask.h"
#include "App/Transcription/PageProtocol.h"
#include "Platform/JSON/RawTextEnum.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Platform/Workspace.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AssistantSessionThemeSnapshot.h"
#include "Support/LinkPolicy.h"
#include "Support/MarkdownUtils.h"

namespace nuvlo {

namespace {

using Status = AssistantSessionStatus;

template <class T> boost::json::value nullOr(const std::optional<T>& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

boost::json::array modelEntries(const std::vector<ModelServiceInfo>& models)
{
    boost::json::array entries;
    for (const auto& model : models)
        entries.push_back(boost::json::object{{"id", model.id}, {"displayName", model.displayName}, {"isApiModel", model.isApiModel}});
    return entries;
}

std::optional<std::string> processHotkeyDisplay()
{
    const auto& bindings = HotkeyService::shared().hotkeyBindings;
    const auto found = bindings.find("assistantSession");
    return found == bindings.end() ? std::nullopt : std::optional(found->second.displayString());
}

} // namespace

std::shared_ptr<AssistantSessionBridgeController> AssistantSessionBridgeController::make(
    std::shared_ptr<AssistantSessionViewModel> viewModel, std::weak_ptr<AssistantSessionBridgeOutput> output,
    HotkeyDisplay hotkeyDisplay)
{
    std::shared_ptr<AssistantSessionBridgeController> bridge(new AssistantSessionBridgeController(
        std::move(viewModel), std::move(output), hotkeyDisplay ? std::move(hotkeyDisplay) : HotkeyDisplay(processHotkeyDisplay)));
    bridge->subscribeToViewModel();
    return bridge;
}

AssistantSessionBridgeController::AssistantSessionBridgeController(std::shared_ptr<AssistantSessionViewModel> viewModel,
                                                                   std::weak_ptr<AssistantSessionBridgeOutput> output,
                                                                   HotkeyDisplay hotkeyDisplay)
    : viewModel_(std::move(viewModel))
    , output_(std::move(output))
    , hotkeyDisplay_(std::move(hotkeyDisplay))
{
}

AssistantSessionBridgeController::~AssistantSessionBridgeController() { close(); }

void AssistantSessionBridgeController::close()
{
    cancellables_.clear();
    tasks_.close();
}

void AssistantSessionBridgeController::subscribeToViewModel()
{
    std::weak_ptr<AssistantSessionBridgeController> weak = weak_from_this();
    debounce_ = std::make_unique<PageChangeDebounce>(debounce, [weak] {
        if (auto self = weak.lock())
            self->emitSnapshot(false);
    });
    cancellables_.push_back(debounce_->follow(viewModel_->objectWillChange));
    cancellables_.push_back(viewModel_->audioLevel.subscribeToChanges([weak](const float& level) {
        if (auto self = weak.lock())
            if (auto output = self->output_.lock())
                output->sendMeter(level);
    }));
}

boost::json::object AssistantSessionBridgeController::resolveBubbleColorsJSON(bool isRecording, bool isProcessing)
{
    using Colors = AestheticSystem::Colors;
    const auto& user = AestheticSystem::user();
    const auto base = isRecording ? Colors::recordingBase() : isProcessing ? user.processingBase : Colors::readyBase();
    const auto accent = isRecording ? Colors::recordingAccent() : isProcessing ? user.processingAccent : Colors::readyAccent();
    return {{"base", AestheticWebPayload::colorToHex(base)}, {"accent", AestheticWebPayload::colorToHex(accent)}};
}

boost::json::object AssistantSessionBridgeController::buildSnapshotPayload() const
{
    const auto& model = *viewModel_;
    const auto status = [](Status value) { return boost::json::value(json::rawText(value)); };
    const auto& selection = model.selectionContext.get();
    auto applicationName = model.detectedApplicationName.get();
    if (!applicationName && selection)
        applicationName = selection->applicationName;
    const auto& ocrText = model.ocrText.get();
    const bool recording = model.isRecording.get();
    const bool processing = model.ocrStatus.get() == Status::running || model.transcriptionStatus.get() == Status::running ||
                            model.assistantSessionStatus.get() == Status::running;
    std::optional<std::string> outcome;
    if (const auto& pasted = model.pasteOutcome.get())
        outcome = std::string(json::rawText(*pasted));
    return {
        {"ocrStatus", status(model.ocrStatus.get())},
        {"transcriptionStatus", status(model.transcriptionStatus.get())},
        {"assistantSessionStatus", status(model.assistantSessionStatus.get())},
        {"errorMessage", nullOr(model.errorMessage.get())},
        {"assistantOutput", model.assistantOutput.get()},
        {"thinkingContent", nullOr(model.thinkingContent.get())},
        {"isRecording", recording},
        {"audioLevel", double(model.audioLevel.get())},
        {"elapsedSeconds", model.elapsedSeconds.get()},
        {"transcriptionText", model.transcriptionText.get()},
        {"transcriptionProgressMessage", nullOr(model.transcriptionProgressMessage.get())},
        {"transcriptionProgressFraction", nullOr(model.transcriptionProgressFraction.get())},
        {"shouldPersistUI", model.shouldPersistUI.get()},
        {"isResultChromeCollapsed", model.isResultChromeCollapsed.get()},
        {"hasTextSelection", model.hasTextSelection.get()},
        {"selectedText", selection ? boost::json::value(selection->selectedText) : boost::json::value(nullptr)},
        {"detectedApplicationName", nullOr(applicationName)},
        {"pasteOutcome", nullOr(outcome)},
        {"pasteTargetApplicationName", nullOr(model.pasteTargetApplicationName.get())},
        {"isRefinementMode", model.isRefinementMode.get()},
        {"iterationCount", model.iterationCount.get()},
        {"showRefinementIndicator", model.showRefinementIndicator.get()},
        {"typedRefinementRequestSerial", model.typedRefinementRequestSerial.get()},
        {"inputMode", model.inputMode.get() == AssistantSessionInputMode::type ? "type" : "speak"},
        {"inputCommitted", model.inputCommitted.get()},
        {"typedInstruction", model.typedInstruction.get()},
        {"ocrText", nullOr(ocrText)},
        {"canSubmitTypedInstruction", ocrText && !ocrText->empty()},
        {"selectedModelId", nullOr(model.selectedModelId.get())},
        {"availableModels", modelEntries(model.availableModels.get())},
        {"localModels", modelEntries(model.localModels.get())},
        {"apiModels", modelEntries(model.apiModels.get())},
        {"useApiModels", model.useApiModels.get()},
        {"isLoadingModels", model.isLoadingModels.get()},
        {"sampleSaved", model.sampleSaved.get()},
        {"savingSample", model.savingSample.get()},
        {"isEditMode", model.isEditMode.get()},
        {"editableContentSeed", model.isEditMode.get() ? model.editableContent.get() : model.assistantOutput.get()},
        {"hotkeyDisplayString", nullOr(hotkeyDisplay_())},
        {"bubbleMode", recording ? "audioResponsive" : processing ? "processing" : "ambient"},
        {"bubbleColors", resolveBubbleColorsJSON(recording, processing)},
    };
}

void AssistantSessionBridgeController::emitSnapshot(bool forceSnapshot)
{
    auto payload = buildSnapshotPayload();
    auto signed_ = payload;
    signed_.erase("audioLevel");
    const auto message = revisions_.next(PageProtocol::sortedSignature(signed_), forceSnapshot);
    auto output = output_.lock();
    if (!message || !output)
        return;
    if (message->kind == PageStateRevisions::Kind::snapshot)
        output->sendSnapshot(message->revision, std::move(payload));
    else
        output->sendDelta(message->revision, std::move(payload));
}

void AssistantSessionBridgeController::sendInitialSnapshot()
{
    if (auto output = output_.lock())
        output->sendInit(AssistantSessionThemeSnapshot::currentJSON());
    emitSnapshot(true);
    spawn("load assistant models", [](std::shared_ptr<AssistantSessionViewModel> model) { return model->loadModelsIfNeeded(); });
}

void AssistantSessionBridgeController::spawn(std::string name, PageIntentOperation<AssistantSessionViewModel> operation)
{
    spawnPageIntentOperation(tasks_, std::move(name), viewModel_, std::move(operation));
}

void AssistantSessionBridgeController::handle(const boost::json::object& intent)
{
    const auto type = PageProtocol::messageType(intent);
    if (!type)
        return;
    auto& model = *viewModel_;
    if (*type == "cancelOperation") {
        model.cancelOperation();
    } else if (*type == "minimizeWidget") {
        if (model.onMinimize)
            model.onMinimize();
    } else if (*type == "toggleResultCollapse") {
        model.setResultChromeCollapsed(!model.isResultChromeCollapsed.get());
    } else if (*type == "switchInputMode") {
        const auto mode = json::stringMember(intent, "mode");
        const auto parsed = mode ? json::fromRawText<AssistantSessionInputMode>(*mode) : std::nullopt;
        if (parsed)
            spawn("switch input mode", [mode = *parsed](std::shared_ptr<AssistantSessionViewModel> model) {
                return model->switchInputMode(mode);
            });
    } else if (*type == "submitTypedInstruction") {
        if (auto text = json::stringMember(intent, "text")) {
            model.publish(model.typedInstruction, std::move(*text));
            model.publish(model.assistantSessionStatus, Status::running);
            model.publish(model.typedInputSubmissionRequested, true);
            model.publish(model.inputCommitted, true);
        }
    } else if (*type == "stopRecording" || *type == "stopRefinementRecording") {
        model.stopRecording();
    } else if (*type == "selectModel") {
        if (auto id = json::stringMember(intent, "modelId"))
            model.publish(model.selectedModelId, std::move(*id));
    } else if (*type == "enterEditMode") {
        model.enterEditMode();
    } else if (*type == "cancelEditMode") {
        model.publish(model.isEditMode, false);
        model.publish(model.editableContent, "");
    } else if (*type == "applyEdits") {
        if (auto content = json::stringMember(intent, "content")) {
            model.publish(model.editableContent, std::move(*content));
            model.applyEdits();
        }
    } else if (*type == "saveAsSample") {
        model.saveAsSample(json::stringMember(intent, "content"));
    } else if (*type == "copyRichText") {
        copyRichTextToClipboard();
    } else if (*type == "copyMarkdown") {
        copyMarkdownToClipboard();
    } else if (*type == "openExternalUrl") {
        if (const auto text = json::stringMember(intent, "url"))
            openWebLink(*text);
    } else if (*type == "openHistory") {
        const auto& current = AssistantSessionWindowController::sharedController();
        const auto window = current ? current->window() : nullptr;
        AssistantOutputHistoryWindowController::show(window ? std::optional(window->frame()) : std::nullopt, model.client());
    } else {
        handleRefinementIntent(*type, intent);
    }
}

void AssistantSessionBridgeController::handleRefinementIntent(std::string_view type, const boost::json::object& intent)
{
    auto& model = *viewModel_;
    if (type == "enterVoiceRefinement") {
        model.enterRefinementMode();
        spawn("refinement recording", [](std::shared_ptr<AssistantSessionViewModel> model) {
            return model->startRefinementRecording();
        });
    } else if (type == "enterTypedRefinement") {
        if (model.isRefinementMode.get() && (model.isRecording.get() || model.transcriptionStatus.get() == Status::running))
            model.discardRefinementRecordingForTypedInput();
        else
            model.enterRefinementMode();
    } else if (type == "cancelTypedRefinement") {
        model.publish(model.assistantSessionStatus, Status::completed);
        if (model.iterationCount.get() == 0) {
            model.publish(model.isRefinementMode, false);
            model.publish(model.showRefinementIndicator, false);
        }
    } else if (type == "submitTypedRefinement") {
        if (auto text = json::stringMember(intent, "text"))
            spawn("typed refinement", [text = std::move(*text)](std::shared_ptr<AssistantSessionViewModel> model) {
                return model->processRefinementText(text);
            });
    }
}

void AssistantSessionBridgeController::copyRichTextToClipboard()
{
    const auto& text = viewModel_->assistantOutput.get();
    AssistantSessionViewModel::putStyledText(text, MarkdownUtils::containsMarkdown(text));
}

void AssistantSessionBridgeController::openWebLink(const std::string& text)
{
    LinkPolicy::open(LinkPolicy::Rule::webAsWritten, text);
}

void AssistantSessionBridgeController::copyMarkdownToClipboard()
{
    auto& pasteboard = *platform::environment().pasteboard;
    pasteboard.clearContents();
    pasteboard.setData(platform::PasteboardType::plainText, viewModel_->assistantOutput.get());
}

} // namespace nuvlo
