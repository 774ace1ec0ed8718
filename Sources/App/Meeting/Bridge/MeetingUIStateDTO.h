// The whole meeting session as the meeting pages see it: the recorder, live transcription,
// post-processing, analysis, the history sidebar and its search, the microphone's health and a
// few facts about the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/AudioProcessGroupDTO.h"
#include "App/Meeting/Bridge/AutoEndCountdownDTO.h"
#include "App/Meeting/Bridge/ReasoningModelInfoDTO.h"
#include "App/Meeting/Bridge/TranscriptionModelInfoDTO.h"
#include "App/Meeting/Bridge/WindowRetranscriptionStatusDTO.h"
#include "Models/MeetingHistorySearchFilters.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

// The history filters already travel with the pages' keys and words, both ways.
using MeetingHistorySearchFiltersDTO = MeetingHistorySearchFilters;

struct MeetingUIStateDTO {
    bool isRecording = false;
    std::string statusMessage;
    std::string recordingTimeString;
    std::string connectionState;
    std::string meetingName;
    std::string meetingPurpose;
    std::string meetingParticipants;
    bool isSystemAudioAvailable = false;
    std::vector<AudioProcessGroupDTO> availableAudioProcesses;
    bool enableMicrophone = false;
    std::string systemAudioCaptureMode;
    std::optional<std::int32_t> selectedAudioProcessId;
    std::string transcriptionState;
    double accumulatedDuration = 0;
    std::optional<std::string> lastTriggerReason;
    std::vector<TranscriptionModelInfoDTO> availableModels;
    std::string selectedModel;
    bool isLoadingModels = false;
    bool hasRecordedAudio = false;
    bool hasTranscription = false;
    bool isPostProcessing = false;
    std::string postProcessingModel;
    double postProcessingProgress = 0;
    std::string postProcessingStage;
    std::string postProcessingMessage;
    double postProcessingCurrentTime = 0;
    double postProcessingTotalTime = 0;
    double postProcessingETA = 0;
    std::int64_t postProcessingSourceIndex = 0;
    std::int64_t postProcessingSourceTotal = 0;
    double postProcessingAggregateProgress = 0;
    bool postProcessingStartedAutomatically = false;
    std::optional<std::string> activePostProcessingMeetingId;
    bool sessionAutoRetranscribeOnStop = false;
    bool sessionAutoRetranscribeDuringRecording = false;
    bool sessionAutoAnalyzeOnComplete = false;
    std::vector<std::string> sessionAutoAnalyzeModes;
    std::string sessionAutoAnalyzeCustomInstructions;
    std::string sessionAutoAnalyzeTiming;
    std::optional<WindowRetranscriptionStatusDTO> windowRetranscriptionStatus;
    bool isApplyingWindowedRetranscription = false;
    bool isAnalysisSectionExpanded = false;
    std::vector<std::string> selectedAnalysisModes;
    std::string analysisCustomInstructions;
    std::optional<std::string> selectedAnalysisModelId;
    std::vector<ReasoningModelInfoDTO> localAnalysisModels;
    std::vector<ReasoningModelInfoDTO> apiAnalysisModels;
    bool useApiModelsForAnalysis = false;
    bool isLoadingAnalysisModels = false;
    bool isAnalyzing = false;
    double analysisProgress = 0;
    std::string analysisMessage;
    std::optional<std::string> currentAnalysisMode;
    bool analysisJustCompleted = false;
    bool analysisStartedAutomatically = false;
    std::optional<std::string> activeAnalysisMeetingId;
    bool isLoadingAnalysisHistory = false;
    bool isLoadingAnalysisResult = false;
    std::optional<std::string> analysisResultRequestedFilename;
    std::optional<std::string> analysisResultLoadError;
    bool isSidebarCollapsed = false;
    bool isLoadingMeetings = false;
    bool isLoadingMoreMeetings = false;
    bool hasMoreMeetings = false;
    std::optional<std::string> meetingHistoryLoadMoreError;
    std::optional<std::string> selectedMeetingId;
    std::optional<std::string> displayedMeetingWorkOwnerId;
    bool isViewingPastMeeting = false;
    std::string meetingSearchText;
    MeetingHistorySearchFiltersDTO meetingSearchFilters;
    float microphoneAudioLevel = 0;
    float systemAudioLevel = 0;
    std::string microphoneInputRecoveryState;
    std::optional<std::string> microphoneInputRecoveryMessage;
    bool isCapturePaused = false;
    bool isLiveTranscriptionEnabled = false;
    std::optional<std::string> liveEngineOverride;
    std::int64_t companionApiPort = 0;
    std::optional<std::string> recordingMeetingId;
    std::optional<std::string> thermalState;
    bool isCompanionWindowOpen = false;
    std::optional<AutoEndCountdownDTO> autoEndCountdown;

    bool operator==(const MeetingUIStateDTO&) const = default;

    static constexpr auto fields()
    {
        using T = MeetingUIStateDTO;
        return json::fields(
            json::required("isRecording", &T::isRecording),
            json::required("statusMessage", &T::statusMessage),
            json::required("recordingTimeString", &T::recordingTimeString),
            json::required("connectionState", &T::connectionState),
            json::required("meetingName", &T::meetingName),
            json::required("meetingPurpose", &T::meetingPurpose),
            json::required("meetingParticipants", &T::meetingParticipants),
            json::required("isSystemAudioAvailable", &T::isSystemAudioAvailable),
            json::required("availableAudioProcesses", &T::availableAudioProcesses),
            json::required("enableMicrophone", &T::enableMicrophone),
            json::required("systemAudioCaptureMode", &T::systemAudioCaptureMode),
            json::optional("selectedAudioProcessId", &T::selectedAudioProcessId),
            json::required("transcriptionState", &T::transcriptionState),
            json::required("accumulatedDuration", &T::accumulatedDuration),
            json::optional("lastTriggerReason", &T::lastTriggerReason),
            json::required("availableModels", &T::availableModels),
            json::required("selectedModel", &T::selectedModel),
            json::required("isLoadingModels", &T::isLoadingModels),
            json::required("hasRecordedAudio", &T::hasRecordedAudio),
            json::required("hasTranscription", &T::hasTranscription),
            json::required("isPostProcessing", &T::isPostProcessing),
            json::required("postProcessingModel", &T::postProcessingModel),
            json::required("postProcessingProgress", &T::postProcessingProgress),
            json::required("postProcessingStage", &T::postProcessingStage),
            json::required("postProcessingMessage", &T::postProcessingMessage),
            json::required("postProcessingCurrentTime", &T::postProcessingCurrentTime),
            json::required("postProcessingTotalTime", &T::postProcessingTotalTime),
            json::required("postProcessingETA", &T::postProcessingETA),
            json::required("postProcessingSourceIndex", &T::postProcessingSourceIndex),
            json::required("postProcessingSourceTotal", &T::postProcessingSourceTotal),
            json::required("postProcessingAggregateProgress", &T::postProcessingAggregateProgress),
            json::required("postProcessingStartedAutomatically", &T::postProcessingStartedAutomatically),
            json::optional("activePostProcessingMeetingId", &T::activePostProcessingMeetingId),
            json::required("sessionAutoRetranscribeOnStop", &T::sessionAutoRetranscribeOnStop),
            json::required("sessionAutoRetranscribeDuringRecording", &T::sessionAutoRetranscribeDuringRecording),
            json::required("sessionAutoAnalyzeOnComplete", &T::sessionAutoAnalyzeOnComplete),
            json::required("sessionAutoAnalyzeModes", &T::sessionAutoAnalyzeModes),
            json::required("sessionAutoAnalyzeCustomInstructions", &T::sessionAutoAnalyzeCustomInstructions),
            json::required("sessionAutoAnalyzeTiming", &T::sessionAutoAnalyzeTiming),
            json::optional("windowRetranscriptionStatus", &T::windowRetranscriptionStatus),
            json::required("isApplyingWindowedRetranscription", &T::isApplyingWindowedRetranscription),
            json::required("isAnalysisSectionExpanded", &T::isAnalysisSectionExpanded),
            json::required("selectedAnalysisModes", &T::selectedAnalysisModes),
            json::required("analysisCustomInstructions", &T::analysisCustomInstructions),
            json::optional("selectedAnalysisModelId", &T::selectedAnalysisModelId),
            json::required("localAnalysisModels", &T::localAnalysisModels),
            json::required("apiAnalysisModels", &T::apiAnalysisModels),
            json::required("useApiModelsForAnalysis", &T::useApiModelsForAnalysis),
            json::required("isLoadingAnalysisModels", &T::isLoadingAnalysisModels),
            json::required("isAnalyzing", &T::isAnalyzing),
            json::required("analysisProgress", &T::analysisProgress),
            json::required("analysisMessage", &T::analysisMessage),
            json::optional("currentAnalysisMode", &T::currentAnalysisMode),
            json::required("analysisJustCompleted", &T::analysisJustCompleted),
            json::required("analysisStartedAutomatically", &T::analysisStartedAutomatically),
            json::optional("activeAnalysisMeetingId", &T::activeAnalysisMeetingId),
            json::required("isLoadingAnalysisHistory", &T::isLoadingAnalysisHistory),
            json::required("isLoadingAnalysisResult", &T::isLoadingAnalysisResult),
            json::optional("analysisResultRequestedFilename", &T::analysisResultRequestedFilename),
            json::optional("analysisResultLoadError", &T::analysisResultLoadError),
            json::required("isSidebarCollapsed", &T::isSidebarCollapsed),
            json::required("isLoadingMeetings", &T::isLoadingMeetings),
            json::required("isLoadingMoreMeetings", &T::isLoadingMoreMeetings),
            json::required("hasMoreMeetings", &T::hasMoreMeetings),
            json::optional("meetingHistoryLoadMoreError", &T::meetingHistoryLoadMoreError),
            json::optional("selectedMeetingId", &T::selectedMeetingId),
            json::optional("displayedMeetingWorkOwnerId", &T::displayedMeetingWorkOwnerId),
            json::required("isViewingPastMeeting", &T::isViewingPastMeeting),
            json::required("meetingSearchText", &T::meetingSearchText),
            json::required("meetingSearchFilters", &T::meetingSearchFilters),
            json::required("microphoneAudioLevel", &T::microphoneAudioLevel),
            json::required("systemAudioLevel", &T::systemAudioLevel),
            json::required("microphoneInputRecoveryState", &T::microphoneInputRecoveryState),
            json::optional("microphoneInputRecoveryMessage", &T::microphoneInputRecoveryMessage),
            json::required("isCapturePaused", &T::isCapturePaused),
            json::required("isLiveTranscriptionEnabled", &T::isLiveTranscriptionEnabled),
            json::optional("liveEngineOverride", &T::liveEngineOverride),
            json::required("companionApiPort", &T::companionApiPort),
            json::optional("recordingMeetingId", &T::recordingMeetingId),
            json::optional("thermalState", &T::thermalState),
            json::required("isCompanionWindowOpen", &T::isCompanionWindowOpen),
            json::optional("autoEndCountdown", &T::autoEndCountdown));
    }
};

} // namespace nuvlo::meeting
