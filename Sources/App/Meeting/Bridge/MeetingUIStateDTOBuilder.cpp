#include "App/Meeting/Bridge/MeetingUIStateDTOBuilder.h"

#include <algorithm>
#include <chrono>

#include "App/Meeting/Bridge/FiniteNumber.h"
#include "App/Meeting/PostProcessing/PostProcessingProgressMath.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/SystemAudioState.h"
#include "Platform/JSON/RawTextEnum.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/IconDataURL.h"
#include "Support/UnicodeText.h"

namespace nuvlo::meeting {

namespace {

std::string connectionStateText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::ready: return "ready";
    case ConnectionState::recording: return "recording";
    case ConnectionState::error: return "error";
    case ConnectionState::connecting: return "connecting";
    }
    return "ready";
}

std::string transcriptionStateText(TranscriptionState state)
{
    switch (state) {
    case TranscriptionState::loadingModels: return "loadingModels";
    case TranscriptionState::idle: return "idle";
    case TranscriptionState::listening: return "listening";
    case TranscriptionState::transcribing: return "transcribing";
    }
    return "idle";
}

std::string phaseText(WindowRetranscriptionPhase phase)
{
    switch (phase) {
    case WindowRetranscriptionPhase::running: return "running";
    case WindowRetranscriptionPhase::applying: return "applying";
    case WindowRetranscriptionPhase::completed: return "completed";
    case WindowRetranscriptionPhase::failed: return "failed";
    }
    return "running";
}

float finiteLevel(float level) { return std::isfinite(level) ? level : 0.0f; }

std::vector<AudioProcessGroupDTO> processGroups(const std::vector<audio::AudioProcessGroup>& groups,
                                                MeetingUIStateDTOBuilder::IconCache& icons)
{
    std::vector<AudioProcessGroupDTO> result;
    result.reserve(groups.size());
    for (const auto& group : groups) {
        AudioProcessGroupDTO dto{group.id, group.title, {}};
        for (const auto& process : group.processes)
            dto.processes.push_back(AudioProcessDTO{process.id, process.name, audio::rawText(process.kind),
                                                    process.audioActive, process.bundleID,
                                                    MeetingUIStateDTOBuilder::iconDataUrl(process, icons)});
        result.push_back(std::move(dto));
    }
    return result;
}

std::vector<TranscriptionModelInfoDTO> transcriptionModels(const std::vector<TranscriptionModelOption>& options)
{
    std::vector<TranscriptionModelInfoDTO> result;
    result.reserve(options.size());
    for (const auto& option : options)
        result.push_back({option.id, option.displayName, option.displayName, option.provider,
                          MeetingUIStateDTOBuilder::category(option.isApiModel, option.provider)});
    return result;
}

std::vector<ReasoningModelInfoDTO> reasoningModels(const std::vector<ReasoningModelInfoVM>& models)
{
    std::vector<ReasoningModelInfoDTO> result;
    result.reserve(models.size());
    for (const auto& model : models)
        result.push_back({model.id, model.name, model.displayName, model.provider, model.isApiModel,
                          MeetingUIStateDTOBuilder::category(model.isApiModel, model.provider)});
    return result;
}

std::vector<std::string> sortedModeNames(const std::set<AnalysisMode>& modes)
{
    std::vector<std::string> names;
    for (const auto mode : modes)
        names.emplace_back(json::rawText(mode));
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<WindowRetranscriptionStatusDTO> windowStatus(const std::optional<WindowRetranscriptionStatus>& status)
{
    if (!status)
        return std::nullopt;
    return WindowRetranscriptionStatusDTO{status->id,
                                          std::string(toText(status->source)),
                                          finiteOrZero(status->start),
                                          finiteOrZero(status->end),
                                          phaseText(status->phase),
                                          status->message};
}

std::optional<AutoEndCountdownDTO> countdown(const std::optional<AutoEndCountdown>& countdown)
{
    if (!countdown)
        return std::nullopt;
    const auto sinceEpoch = std::chrono::duration<double, std::milli>(countdown->deadline.time_since_epoch());
    return AutoEndCountdownDTO{finiteOrZero(sinceEpoch.count()), finiteOrZero(countdown->totalSeconds)};
}

std::optional<std::int32_t> selectedProcessId(const LiveTranscriptionViewModel& viewModel)
{
    const auto& state = viewModel.systemAudioState();
    if (!state || !state->selectedAudioProcess.get())
        return std::nullopt;
    return state->selectedAudioProcess.get()->id;
}

template <class T> std::optional<T> firstPresent(std::optional<T> first, std::optional<T> second)
{
    return first ? first : second;
}

} // namespace

MeetingUIStateDTO MeetingUIStateDTOBuilder::build(const LiveTranscriptionViewModel& vm, bool isCompanionWindowOpen,
                                                  IconCache& icons)
{
    MeetingUIStateDTO ui;
    ui.isRecording = vm.isRecording.get();
    ui.statusMessage = vm.statusMessage.get();
    ui.recordingTimeString = vm.recordingTimeString.get();
    ui.connectionState = connectionStateText(vm.connectionState.get());
    ui.meetingName = vm.meetingName.get();
    ui.meetingPurpose = vm.meetingPurpose.get();
    ui.meetingParticipants = vm.meetingParticipants.get();
    ui.isSystemAudioAvailable = vm.isSystemAudioAvailable.get();
    ui.availableAudioProcesses = processGroups(vm.availableAudioProcesses.get(), icons);
    ui.enableMicrophone = vm.enableMicrophone.get();
    ui.systemAudioCaptureMode = std::string(toText(vm.systemAudioCaptureMode.get()));
    ui.selectedAudioProcessId = selectedProcessId(vm);
    ui.transcriptionState = transcriptionStateText(vm.transcriptionState.get());
    ui.accumulatedDuration = finiteOrZero(vm.accumulatedDuration.get());
    ui.lastTriggerReason = vm.lastTriggerReason.get();
    ui.availableModels = transcriptionModels(vm.transcriptionModelOptions.get());
    ui.selectedModel = vm.selectedModel.get();
    ui.isLoadingModels = vm.isLoadingModels.get();
    ui.hasRecordedAudio = vm.hasRecordedAudio.get();
    ui.hasTranscription = vm.hasTranscription.get();
    ui.isPostProcessing = vm.isPostProcessing.get();
    ui.postProcessingModel = vm.postProcessingModel.get();
    ui.postProcessingProgress = finiteOrZero(vm.postProcessingProgress.get());
    ui.postProcessingStage = vm.postProcessingStage.get();
    ui.postProcessingMessage = PostProcessingProgressMath::progressLabel(
        vm.postProcessingMessage.get(), vm.postProcessingSourceIndex.get(), vm.postProcessingSourceTotal.get());
    ui.postProcessingCurrentTime = finiteOrZero(vm.postProcessingCurrentTime.get());
    ui.postProcessingTotalTime = finiteOrZero(vm.postProcessingTotalTime.get());
    ui.postProcessingETA = finiteOrZero(vm.postProcessingETA.get());
    ui.postProcessingSourceIndex = vm.postProcessingSourceIndex.get();
    ui.postProcessingSourceTotal = vm.postProcessingSourceTotal.get();
    ui.postProcessingAggregateProgress = finiteOrZero(vm.postProcessingAggregateProgress.get());
    ui.postProcessingStartedAutomatically = vm.postProcessingStartedAutomatically.get();
    ui.activePostProcessingMeetingId = vm.activePostProcessingMeetingId.get();
    ui.sessionAutoRetranscribeOnStop = vm.sessionAutoRetranscribeOnStop.get();
    ui.sessionAutoRetranscribeDuringRecording = vm.sessionAutoRetranscribeDuringRecording.get();
    ui.sessionAutoAnalyzeOnComplete = vm.sessionAutoAnalyzeOnComplete.get();
    ui.sessionAutoAnalyzeModes = vm.sessionAutoAnalyzeModes.get();
    ui.sessionAutoAnalyzeCustomInstructions = vm.sessionAutoAnalyzeCustomInstructions.get();
    ui.sessionAutoAnalyzeTiming = vm.sessionAutoAnalyzeTiming.get();
    ui.windowRetranscriptionStatus = windowStatus(vm.windowRetranscriptionStatus.get());
    ui.isApplyingWindowedRetranscription = vm.isApplyingWindowedRetranscription.get();
    ui.isAnalysisSectionExpanded = vm.isAnalysisSectionExpanded.get();
    ui.selectedAnalysisModes = sortedModeNames(vm.selectedAnalysisModes.get());
    ui.analysisCustomInstructions = vm.analysisCustomInstructions.get();
    ui.selectedAnalysisModelId = vm.selectedAnalysisModelId.get();
    ui.localAnalysisModels = reasoningModels(vm.localAnalysisModels.get());
    ui.apiAnalysisModels = reasoningModels(vm.apiAnalysisModels.get());
    ui.useApiModelsForAnalysis = vm.useApiModelsForAnalysis.get();
    ui.isLoadingAnalysisModels = vm.isLoadingAnalysisModels.get();
    ui.isAnalyzing = vm.isAnalyzing.get();
    ui.analysisProgress = finiteOrZero(vm.analysisProgress.get());
    ui.analysisMessage = vm.analysisMessage.get();
    ui.currentAnalysisMode = vm.currentAnalysisMode.get();
    ui.analysisJustCompleted = vm.analysisJustCompleted.get();
    ui.analysisStartedAutomatically = vm.analysisStartedAutomatically.get();
    ui.activeAnalysisMeetingId = vm.activeAnalysisMeetingId.get();
    ui.isLoadingAnalysisHistory = vm.isLoadingAnalysisHistory.get();
    ui.isLoadingAnalysisResult = vm.isLoadingAnalysisResult.get();
    ui.analysisResultRequestedFilename = vm.analysisResultRequestedFilename.get();
    ui.analysisResultLoadError = vm.analysisResultLoadError.get();
    ui.isSidebarCollapsed = vm.isSidebarCollapsed.get();
    ui.isLoadingMeetings = vm.isLoadingMeetings.get();
    ui.isLoadingMoreMeetings = vm.isLoadingMoreMeetings.get();
    ui.hasMoreMeetings = vm.hasMoreMeetings.get();
    ui.meetingHistoryLoadMoreError = vm.meetingHistoryLoadMoreError.get();
    ui.selectedMeetingId = vm.selectedMeetingId.get();
    ui.displayedMeetingWorkOwnerId = firstPresent(
        vm.selectedMeetingId.get(), firstPresent(vm.microphoneMeetingId.get(), vm.systemAudioMeetingId.get()));
    ui.isViewingPastMeeting = vm.isViewingPastMeeting.get();
    ui.meetingSearchText = vm.meetingSearchText.get();
    ui.meetingSearchFilters = vm.meetingSearchFilters.get();
    ui.microphoneAudioLevel = finiteLevel(vm.microphoneAudioLevelSubject.get());
    ui.systemAudioLevel = finiteLevel(vm.systemAudioLevelSubject.get());
    auto recovery = recoveryDisplay(vm.microphoneInputRecoveryState.get(), vm.isMicrophoneSilent.get());
    ui.microphoneInputRecoveryState = std::move(recovery.state);
    ui.microphoneInputRecoveryMessage = std::move(recovery.message);
    ui.isCapturePaused = vm.isCapturePaused.get();
    ui.isLiveTranscriptionEnabled = vm.sessionLiveTranscriptionEnabled.get();
    ui.liveEngineOverride = vm.sessionLiveEngineOverride.get();
    ui.companionApiPort = vm.backendPort();
    if (vm.isRecording.get())
        ui.recordingMeetingId = firstPresent(vm.microphoneMeetingId.get(), vm.systemAudioMeetingId.get());
    ui.thermalState = thermalStateText(platform::environment().processInfo->thermalState());
    ui.isCompanionWindowOpen = isCompanionWindowOpen;
    ui.autoEndCountdown = countdown(vm.autoEndCountdown.get());
    return ui;
}

std::optional<std::string> MeetingUIStateDTOBuilder::iconDataUrl(const audio::AudioProcess& process, IconCache& icons)
{
    auto key = iconCacheKey(process);
    if (const auto found = icons.find(key); found != icons.end())
        return found->second;
    auto url = pngDataURL(process.icon().image, iconPixels);
    if (url)
        icons.emplace(std::move(key), *url);
    return url;
}

std::string MeetingUIStateDTOBuilder::iconCacheKey(const audio::AudioProcess& process)
{
    if (process.bundleURL)
        return process.bundleURL->string();
    if (process.bundleID)
        return *process.bundleID;
    return "kind:" + audio::rawText(process.kind);
}

std::string MeetingUIStateDTOBuilder::category(bool isApiModel, const std::optional<std::string>& provider)
{
    if (!isApiModel)
        return "local";
    return provider && lowercased(*provider) == "custom" ? "custom" : "api";
}

std::string MeetingUIStateDTOBuilder::thermalStateText(platform::ThermalState state)
{
    switch (state) {
    case platform::ThermalState::fair: return "fair";
    case platform::ThermalState::serious: return "serious";
    case platform::ThermalState::critical: return "critical";
    case platform::ThermalState::nominal: break;
    }
    return "nominal";
}

MeetingUIStateDTOBuilder::RecoveryDisplay MeetingUIStateDTOBuilder::recoveryDisplay(
    const MicrophoneInputRecoveryState& recovery, bool isMicrophoneSilent)
{
    switch (recovery.kind) {
    case MicrophoneInputRecoveryState::Kind::reconnecting: return {"reconnecting", std::nullopt};
    case MicrophoneInputRecoveryState::Kind::failed: return {"failed", recovery.message};
    case MicrophoneInputRecoveryState::Kind::idle: break;
    }
    if (isMicrophoneSilent)
        return {"silent", std::string(silentMicrophoneMessage)};
    return {"idle", std::nullopt};
}

} // namespace nuvlo::meeting
