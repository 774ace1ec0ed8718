#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

#include "Services/APIClient/APIClient.h"

namespace nuvlo::meeting {

std::int64_t LiveTranscriptionViewModel::backendPort() const { return client().currentPort(); }

void LiveTranscriptionViewModel::feedChangeSignal()
{
    const auto feed = [this](auto&... published) {
        (changeSignalFeeds_.push_back(published.subscribeToChanges([this](const auto&) { objectWillChange.send(); })), ...);
    };
    feed(isRecording, isCapturePaused, connectionState, statusMessage, transcriptionState,
         accumulatedDuration, lastTriggerReason, transcriptionLines, microphoneTranscript,
         systemAudioTranscript, recordingTimeString, meetingName, meetingPurpose, meetingParticipants,
         microphoneMeetingId, systemAudioMeetingId, selectedMeetingId, isViewingPastMeeting,
         loadedMeetingTranscript, enableMicrophone, isSystemAudioAvailable, systemAudioCaptureMode,
         sessionAutoRetranscribeOnStop, sessionAutoRetranscribeDuringRecording,
         sessionAutoAnalyzeOnComplete, sessionAutoAnalyzeModes, sessionAutoAnalyzeCustomInstructions,
         sessionAutoAnalyzeTiming, sessionLiveTranscriptionEnabled, sessionLiveEngineOverride,
         isMicrophoneSilent, hasRecordedAudio, hasTranscription, postProcessingModel, availableModels,
         transcriptionModelOptions, selectedModel, isLoadingModels, microphoneInputRecoveryState,
         autoEndCountdown, postProcessingStartedAutomatically, meetings, isPostProcessing,
         postProcessingProgress, postProcessingAggregateProgress, postProcessingCurrentTime,
         postProcessingTotalTime, postProcessingETA, postProcessingStage, postProcessingMessage,
         postProcessingSourceIndex, postProcessingSourceTotal, activePostProcessingMeetingId,
         windowRetranscriptionStatus, isApplyingWindowedRetranscription, isLoadingMeetings,
         isLoadingMoreMeetings, hasMoreMeetings, meetingHistoryLoadMoreError, meetingSearchText,
         meetingSearchFilters, isSidebarCollapsed, selectedAnalysisModes, analysisCustomInstructions,
         selectedAnalysisModelId, isAnalyzing, analysisProgress, analysisMessage, currentAnalysisMode,
         analysisJustCompleted, analysisStartedAutomatically, activeAnalysisMeetingId, analysisHistory,
         isLoadingAnalysisHistory, localAnalysisModels, apiAnalysisModels, useApiModelsForAnalysis,
         isLoadingAnalysisModels, isLoadingAnalysisResult, analysisResultRequestedFilename,
         analysisResultLoadError, availableAudioProcesses, isAnalysisSectionExpanded);
}

} // namespace nuvlo::meeting
