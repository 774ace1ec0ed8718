// What the session does with the intents of its pages: recording control, live transcription,
// copying, action proposals, the companion, focus requests and the settings window.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "App/AgentTaskResult/AgentTaskOriginNavigator.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/CompanionAssistantSessionRequest.h"
#include "App/Meeting/Windows/MeetingIntentPayload.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/Meeting/Windows/MeetingValidationError.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/EventSocket/NativeCommandWindows.h"
#include "Support/Installed.h"
#include "Support/WebView/PageClipboard.h"

namespace nuvlo::meeting {

namespace {

using Intent = MeetingBridgeIntent;
using Errors = MeetingValidationErrors;

// The check of a recording intent that refuses it in the recorder's current state, if any.
std::optional<MeetingValidationError> recordingRefusal(Intent intent, const LiveTranscriptionViewModel& model)
{
    const bool recording = model.isRecording.get();
    // A start under way counts as running: a reset under it would re-point its session; so does
    // a cancel still discarding, whose own reset is to come.
    const bool cancelling = model.isCancellingRecording();
    const bool running = model.isRecordingUnderWay() || cancelling;
    const bool loading = model.transcriptionState.get() == TranscriptionState::loadingModels;
    switch (intent) {
    case Intent::toggleRecording:
        if (cancelling)
            return Errors::cancelInProgress;
        if (!recording && (model.isViewingPastMeeting.get() || loading))
            return Errors::recordingUnavailable;
        break;
    case Intent::startNewMeeting:
        if (running)
            return Errors::recordingActive;
        break;
    case Intent::resumeMeeting:
        if (!model.isViewingPastMeeting.get() || running || loading || !model.selectedMeetingNextPart())
            return Errors::resumeUnavailable;
        break;
    case Intent::pauseRecording:
        if (!recording || model.isCapturePaused.get() || model.connectionState.get() != ConnectionState::recording)
            return Errors::pauseUnavailable;
        break;
    case Intent::resumeRecording:
        if (!recording || !model.isCapturePaused.get())
            return Errors::resumeRecordingUnavailable;
        break;
    case Intent::cancelRecording:
        if (!recording)
            return Errors::cancelUnavailable;
        break;
    case Intent::dismissAutoEnd:
        if (!recording || !model.autoEndCountdown.get())
            return Errors::autoEndUnavailable;
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<std::string> nonEmptyText(const boost::json::object& payload, std::string_view key)
{
    auto text = MeetingIntentPayload::string(key, payload);
    return text && !text->empty() ? text : std::nullopt;
}

} // namespace

void MeetingSessionCoordinator::handleWebIntent(MeetingBridgeIntent intent, const boost::json::object& payload)
{
    const auto model = viewModel_;
    if (!model)
        return;
    switch (intent) {
    case Intent::toggleRecording:
    case Intent::startNewMeeting:
    case Intent::resumeMeeting:
    case Intent::pauseRecording:
    case Intent::resumeRecording:
    case Intent::cancelRecording:
    case Intent::dismissAutoEnd:
        if (const auto refusal = recordingRefusal(intent, *model))
            publishValidationError(refusal->code, refusal->message);
        else
            handleRecordingIntent(intent, model);
        return;
    case Intent::setLiveTranscription:
    case Intent::setLiveEngine:
        handleLiveTranscriptionIntent(intent, payload);
        return;
    case Intent::copyText:
        if (const auto text = MeetingIntentPayload::string("text", payload))
            copyPageTextToPasteboard(*text, MeetingIntentPayload::boolean("rich", payload).value_or(false), false);
        return;
    case Intent::updateProposal:
    case Intent::promoteProposalToTodo:
    case Intent::startProposalNow:
    case Intent::openProposalTodo:
    case Intent::openProposalAgentTask:
    case Intent::promoteAllProposalsToTodos:
    case Intent::dismissProposal:
    case Intent::restoreProposal:
        handleProposalIntent(intent, payload);
        return;
    case Intent::openCompanionWindow:
    case Intent::focusTranscript:
    case Intent::focusCompanionItem:
    case Intent::openCompanionAssistantSession:
    case Intent::openAppSettings:
        handleCompanionIntent(intent, payload);
        return;
    case Intent::selectMeeting:
    case Intent::deleteMeeting:
    case Intent::setSidebarCollapsed:
    case Intent::setMeetingSearch:
    case Intent::setMeetingSearchFilters:
    case Intent::loadMoreMeetings:
        handleHistoryIntent(intent, payload);
        return;
    case Intent::updateMetadata:
        handleMetadataIntent(payload);
        return;
    case Intent::setAudioSource:
        handleAudioSourceIntent(payload);
        return;
    case Intent::setPostProcessingModel:
    case Intent::startPostProcessing:
        handlePostProcessingIntent(intent, payload);
        return;
    case Intent::setAutomation:
        handleAutomationIntent(payload);
        return;
    case Intent::setAnalysisConfiguration:
        handleAnalysisConfigurationIntent(payload);
        return;
    case Intent::startAnalysis:
    case Intent::viewAnalysis:
    case Intent::deleteAnalysis:
    case Intent::retryAnalysisModes:
        handleAnalysisIntent(intent, payload);
        return;
    default:
        // The window-level intents are the page host's.
        return;
    }
}

void MeetingSessionCoordinator::handleRecordingIntent(MeetingBridgeIntent intent,
                                                      const std::shared_ptr<LiveTranscriptionViewModel>& model)
{
    switch (intent) {
    case Intent::toggleRecording:
        if (model->isRecording.get())
            model->stopRecording(true);
        else
            startDetached(runViewModelOperation<&LiveTranscriptionViewModel::startRecording>(model));
        return;
    case Intent::startNewMeeting:
        bridgePublisher_->advanceSelectionGeneration();
        startDetached(runViewModelOperation<&LiveTranscriptionViewModel::startNewMeeting>(model));
        return;
    case Intent::resumeMeeting:
        startDetached(runViewModelOperation<&LiveTranscriptionViewModel::resumeSelectedMeeting>(model));
        return;
    case Intent::pauseRecording:
        model->pauseCapture();
        return;
    case Intent::resumeRecording:
        startDetached(runViewModelOperation<&LiveTranscriptionViewModel::resumeCapture>(model));
        return;
    case Intent::cancelRecording:
        bridgePublisher_->advanceSelectionGeneration();
        startDetached(runViewModelOperation<&LiveTranscriptionViewModel::cancelActiveRecording>(model));
        return;
    case Intent::dismissAutoEnd:
        model->dismissAutoEnd();
        return;
    default:
        return;
    }
}

void MeetingSessionCoordinator::handleLiveTranscriptionIntent(MeetingBridgeIntent intent,
                                                              const boost::json::object& payload)
{
    if (intent == Intent::setLiveTranscription) {
        const auto enabled = MeetingIntentPayload::boolean("enabled", payload);
        if (!enabled)
            return publishValidationError(Errors::invalidLiveTranscription.code, Errors::invalidLiveTranscription.message);
        viewModel_->setSessionLiveTranscriptionEnabled(*enabled);
        return;
    }
    const auto* engine = payload.if_contains("engine");
    if (!engine || engine->is_null()) {
        viewModel_->setSessionLiveEngineOverride(std::nullopt);
        return;
    }
    if (!engine->is_string() || !LiveTranscriptionViewModel::liveEngineChoices.count(std::string(engine->get_string())))
        return publishValidationError(Errors::invalidLiveEngine.code, Errors::invalidLiveEngine.message);
    viewModel_->setSessionLiveEngineOverride(std::string(engine->get_string()));
}

void MeetingSessionCoordinator::handleProposalIntent(MeetingBridgeIntent intent, const boost::json::object& payload)
{
    auto& publisher = *bridgePublisher_;
    const auto proposalId = MeetingIntentPayload::string("proposalId", payload);
    switch (intent) {
    case Intent::updateProposal:
        if (!proposalId)
            return;
        if (auto draft = MeetingIntentPayload::string("draftPrompt", payload))
            publisher.updateProposalDraft(*proposalId, std::move(*draft));
        if (const auto editing = MeetingIntentPayload::boolean("isEditingDraft", payload))
            publisher.setProposalEditing(*proposalId, *editing);
        return;
    case Intent::promoteProposalToTodo:
        if (proposalId && !proposalId->empty())
            publisher.submitProposal(*proposalId);
        return;
    case Intent::startProposalNow:
        if (proposalId && !proposalId->empty())
            publisher.startProposalNow(*proposalId);
        return;
    case Intent::promoteAllProposalsToTodos:
        publisher.submitAllEligibleProposals();
        return;
    case Intent::dismissProposal:
        if (proposalId)
            publisher.dismissProposal(*proposalId);
        return;
    case Intent::restoreProposal:
        if (proposalId)
            publisher.restoreProposal(*proposalId);
        return;
    case Intent::openProposalTodo:
        if (const auto todoId = nonEmptyText(payload, "todoId"))
            AgentTaskOriginNavigator::open("todo", *todoId, nullptr);
        return;
    case Intent::openProposalAgentTask:
        if (const auto agentTaskId = nonEmptyText(payload, "agentTaskId"))
            AgentTaskResultPresentationRouter::showExistingAgentTask(*agentTaskId);
        return;
    default:
        return;
    }
}

void MeetingSessionCoordinator::handleCompanionIntent(MeetingBridgeIntent intent, const boost::json::object& payload)
{
    switch (intent) {
    case Intent::openCompanionWindow:
        focusWindowRaiser()(MeetingFocusTarget::companion);
        return;
    case Intent::focusTranscript:
    case Intent::focusCompanionItem: {
        const auto target = intent == Intent::focusTranscript ? MeetingFocusTarget::transcript : MeetingFocusTarget::companion;
        const auto request = MeetingFocusRequest::make(target, payload);
        if (!request)
            return publishValidationError(Errors::focusRequestInvalid.code, Errors::focusRequestInvalid.message);
        deliverFocusRequest(*request);
        return;
    }
    case Intent::openCompanionAssistantSession: {
        const auto request = CompanionAssistantSessionRequest::fromPayload(payload);
        if (!request)
            return publishValidationError(Errors::companionAssistantSessionInvalid.code,
                                          Errors::companionAssistantSessionInvalid.message);
        AssistantSessionWindowController::showFromSetupAssistant(request->instruction, request->contextText,
                                                                 CompanionAssistantSessionRequest::applicationName,
                                                                 std::nullopt, {}, {}, stores_.client);
        return;
    }
    case Intent::openAppSettings:
        // The application's one settings window, the one its menu shows.
        Installed<NativeCommandWindows>::get()->openSettings(std::nullopt);
        return;
    default:
        return;
    }
}

void MeetingSessionCoordinator::startDetached(boost::asio::awaitable<void> task)
{
    // Not the coordinator's scope: the work runs to its end even when the session ends meanwhile.
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), std::move(task), boost::asio::detached);
}

} // namespace nuvlo::meeting
