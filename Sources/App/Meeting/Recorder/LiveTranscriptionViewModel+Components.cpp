// The recorder's microphone input and socket, system-audio side, post-processing, analysis and history,
// its members of their names, each a call into the component that owns it, and its answers to
// what the sockets, the system-audio side and the input reach of the session.
#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/History/MeetingHistory.h"
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingMicrophoneInput.h"
#include "App/Meeting/Recorder/MeetingMicrophoneSocket.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/RecorderComponentSessions.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::makeComponents()
{
    componentSessions_ = std::make_unique<RecorderComponentSessions>(*this);
    auto& sessions = *componentSessions_;
    analysis_ = std::make_shared<MeetingAnalysis>(static_cast<MeetingAnalysisSession&>(sessions),
                                                  static_cast<MeetingAnalysisValues&>(*this));
    postProcessing_ = std::make_shared<MeetingPostProcessing>(static_cast<PostProcessingSession&>(sessions),
                                                              static_cast<PostProcessingValues&>(*this));
    history_ = std::make_shared<MeetingHistory>(static_cast<MeetingHistorySession&>(sessions),
                                                static_cast<MeetingHistoryValues&>(*this),
                                                MeetingHistory::AnalysisValues{analysisJustCompleted, analysisHistory,
                                                                               isLoadingAnalysisHistory});
    systemAudio_ = std::make_shared<MeetingSystemAudio>(static_cast<SystemAudioSession&>(*this),
                                                        static_cast<SystemAudioValues&>(*this), dependencies_.uptime);
    microphoneSocket_ = std::make_shared<MeetingMicrophoneSocket>(static_cast<MicrophoneSocketSession&>(*this),
                                                                  static_cast<LiveTranscriptionValues&>(*this));
    microphoneInput_ = std::make_shared<MeetingMicrophoneInput>(MeetingMicrophoneInput::Parts{
        .session = static_cast<MicrophoneInputSession&>(*this),
        .values = static_cast<LiveTranscriptionValues&>(*this),
        .socket = *microphoneSocket_,
        .silencePolicy = microphoneSilencePolicy,
        .engines = dependencies_.audioEngines,
        .uptime = dependencies_.uptime});
}

void LiveTranscriptionViewModel::setupAudioEngine() { microphoneInput_->setupAudioEngine(); }

bool LiveTranscriptionViewModel::evaluateMicrophoneSilence() { return microphoneInput_->evaluateMicrophoneSilence(); }

bool LiveTranscriptionViewModel::systemAudioCaptures() const
{
    return MeetingSystemAudio::systemAudioDecisionsApply() && systemAudio_->isCaptureActive();
}

void LiveTranscriptionViewModel::cancelMicrophoneConnection()
{
    if (connectionTask_)
        tasks_.cancel(*connectionTask_);
}

SystemAudioRecording& LiveTranscriptionViewModel::systemAudioRecording() { return systemAudio_->recording(); }

SystemAudioChunkSender& LiveTranscriptionViewModel::systemAudioSender() { return systemAudioRecording().sender(); }

LiveTranscriptionViewModel::Socket LiveTranscriptionViewModel::systemAudioWebSocketTask() const
{
    return systemAudio_->recording().socket();
}

const std::shared_ptr<SystemAudioState>& LiveTranscriptionViewModel::systemAudioState() const
{
    return systemAudio_->systemAudioState();
}

void LiveTranscriptionViewModel::setSelectedAudioProcess(std::optional<audio::AudioProcess> process)
{
    systemAudio_->setSelectedAudioProcess(std::move(process));
}

SystemAudioSession::CaptureFacts LiveTranscriptionViewModel::captureFacts() const
{
    return {.isRecording = isRecording.get(),
            .isCapturePaused = isCapturePaused.get(),
            .isCleaningUp = isCleaningUp,
            .microphoneEnabled = enableMicrophone.get(),
            .hasMicrophoneSocket = microphoneWebSocketTask() != nullptr,
            .connectionState = connectionState.get(),
            .startGeneration = startGeneration_};
}

bool LiveTranscriptionViewModel::isRecoveringMicrophoneInput() const
{
    return microphoneInput_->isRecovering();
}

bool LiveTranscriptionViewModel::systemAudioGoesOn() const
{
    return isSystemAudioAvailable.get() && systemAudioWebSocketTask();
}

void LiveTranscriptionViewModel::failRecording()
{
    connectionState.set(ConnectionState::error);
    stopRecording(true);
}

void LiveTranscriptionViewModel::showStatusMessage(std::string text) { statusMessage.set(std::move(text)); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::runAutoAnalyze()
{
    return analysis_->runAutoAnalyze(sessionAutoAnalyzeModes.get(), sessionAutoAnalyzeCustomInstructions.get());
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadMeetingHistory() { return history_->loadMeetingHistory(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::selectMeeting(std::string meetingId)
{
    return history_->selectMeeting(std::move(meetingId));
}

void LiveTranscriptionViewModel::autoViewJustFinishedSession() { history_->autoViewJustFinishedSession(); }

void LiveTranscriptionViewModel::scheduleMeetingMetadataSave() { history_->scheduleMeetingMetadataSave(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::deleteMeeting(std::string id) { return history_->deleteMeeting(std::move(id)); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadAnalysisModels() { return analysis_->loadAnalysisModels(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::startMeetingAnalysis() { return analysis_->startMeetingAnalysis(); }

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadAnalysisHistory(std::string meetingId)
{
    return analysis_->loadAnalysisHistory(std::move(meetingId));
}

void LiveTranscriptionViewModel::retryFailedAnalysisModes(const std::vector<AnalysisMode>& modes,
                                                          std::optional<std::string> customInstructions)
{
    analysis_->retryFailedAnalysisModes(modes, std::move(customInstructions));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::viewAnalysis(std::string meetingId, std::string filename)
{
    return analysis_->viewAnalysis(std::move(meetingId), std::move(filename));
}

} // namespace nuvlo::meeting
