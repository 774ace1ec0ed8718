// Fresh and resumed recording sessions, their query items and the stream timing announcement; the
// shown meeting's session that each of them begins, as each opening does.
#include <cmath>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/MeetingSystemAudio.h"
#include "App/Meeting/Recorder/MicrophoneRecording.h"
#include "App/Meeting/Recorder/SystemAudioRecording.h"
#include "App/Meeting/Recorder/WebSocketError.h"
#include "Platform/Network/WebSocketTask.h"

namespace nuvlo::meeting {

runtime::SessionTicket LiveTranscriptionViewModel::beginShownMeeting()
{
    isLoadingAnalysisHistory.set(false);
    return shownMeeting_.begin();
}

void LiveTranscriptionViewModel::prepareFreshRecordingSession()
{
    beginShownMeeting();
    resetToFreshPart();
    setMicrophoneStreamTimingReady(false);
    systemAudioRecording().setTimingReady(false);
    microphoneMeetingId.set(std::nullopt);
    systemAudioMeetingId.set(std::nullopt);
    sessionId.reset();
    selectedMeetingId.set(std::nullopt);
    isViewingPastMeeting.set(false);
    loadedMeetingTranscript.set(std::nullopt);
    transcriptionLines.set({});
    microphoneTranscript.set({});
    systemAudioTranscript.set({});
    postProcessing_->postProcessingSourceStartOffsets.clear();
}

void LiveTranscriptionViewModel::prepareResumeRecordingSession(std::string resumedSessionId, double timelineOffsetSeconds,
                                                               int partIndex, std::optional<std::string> fromMeetingId)
{
    beginShownMeeting();
    recordingMode = RecordingMode::resume;
    resumeTimelineOffsetSeconds = std::isfinite(timelineOffsetSeconds) && timelineOffsetSeconds > 0 ? timelineOffsetSeconds : 0;
    recordingPartIndex = partIndex;
    resumedFromMeetingId = std::move(fromMeetingId);
    setMicrophoneStreamTimingReady(false);
    systemAudioRecording().setTimingReady(false);
    microphoneMeetingId.set(std::nullopt);
    systemAudioMeetingId.set(std::nullopt);
    sessionId = std::move(resumedSessionId);
    postProcessing_->postProcessingSourceStartOffsets.clear();
    isViewingPastMeeting.set(false);
    selectedMeetingId.set(std::nullopt);
    loadedMeetingTranscript.set(std::nullopt);
    if (!microphoneTranscript.get().empty() || !systemAudioTranscript.get().empty() || transcriptionLines.get().empty())
        return;
    std::vector<TranscriptionLine> microphone;
    std::vector<TranscriptionLine> systemAudio;
    for (const auto& line : transcriptionLines.get())
        (line.source == AudioSource::systemAudio ? systemAudio : microphone).push_back(line);
    microphoneTranscript.set(std::move(microphone));
    systemAudioTranscript.set(std::move(systemAudio));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::sendNativeStreamTimingControl(AudioSource source,
                                                                                      bool replayingRetainedAudio)
{
    if (!recordingStartTime)
        throw WebSocketError(WebSocketError::Kind::invalidResponse);
    const bool microphone = source == AudioSource::microphone;
    if (microphone)
        setMicrophoneStreamTimingReady(false);
    else
        systemAudioRecording().setTimingReady(false);
    auto socket = microphone ? microphoneWebSocketTask() : systemAudioWebSocketTask();
    if (!socket)
        throw WebSocketError(WebSocketError::Kind::invalidResponse);
    if (replayingRetainedAudio) {
        auto replay = replayRetainedAudio(source, socket);
        co_await std::move(replay);
        co_return;
    }
    // The capture that goes on has no place until its first chunk is captured: that chunk
    // carries the timing with its own place.
    if (microphone) {
        microphoneRecording_->stream().marker().deferTiming();
        setMicrophoneStreamTimingReady(true);
    } else {
        systemAudioSender().marker().deferTiming();
        systemAudioRecording().setTimingReady(true);
    }
}

} // namespace nuvlo::meeting
