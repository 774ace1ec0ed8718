#include "App/Meeting/Recorder/RecorderComponentSessions.h"

#include "App/Meeting/History/MeetingHistory.h"
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/RecordingClock.h"

namespace nuvlo::meeting {

APIClient& RecorderComponentSessions::client() const { return recorder_.client(); }

std::optional<std::string> RecorderComponentSessions::selectedMeeting() const { return recorder_.selectedMeetingId.get(); }

std::optional<std::string> RecorderComponentSessions::transcriptMeeting() const
{
    return recorder_.microphoneMeetingId.get() ? recorder_.microphoneMeetingId.get() : recorder_.systemAudioMeetingId.get();
}

std::optional<std::string> RecorderComponentSessions::meetingOnScreen() const
{
    return recorder_.selectedMeetingId.get() ? recorder_.selectedMeetingId.get() : transcriptMeeting();
}

const std::vector<MeetingListItem>& RecorderComponentSessions::listedMeetings() const { return recorder_.meetings.get(); }

runtime::SessionTicket RecorderComponentSessions::shownMeetingTicket() const { return recorder_.shownMeetingTicket(); }

runtime::SessionTicket RecorderComponentSessions::beginShownMeeting() { return recorder_.beginShownMeeting(); }

const std::vector<TranscriptionLine>& RecorderComponentSessions::shownTranscriptLines() const
{
    return recorder_.transcriptionLines.get();
}

MeetingAnalysisSession::TypedMeetingDetails RecorderComponentSessions::typedMeetingDetails() const
{
    return {recorder_.meetingName.get(), recorder_.meetingPurpose.get(),
            MeetingHistory::participantNames(recorder_.meetingParticipants.get())};
}

boost::asio::awaitable<void> RecorderComponentSessions::reloadMeetingHistory() { return recorder_.loadMeetingHistory(); }

std::shared_ptr<MeetingAnalysisDisplay> RecorderComponentSessions::analysisDisplay() const
{
    return recorder_.analysisDisplay.lock();
}

std::vector<std::pair<std::string, AudioSource>> RecorderComponentSessions::sourceMeetings() const
{
    std::vector<std::pair<std::string, AudioSource>> sources;
    if (const auto& id = recorder_.microphoneMeetingId.get())
        sources.emplace_back(*id, AudioSource::microphone);
    if (const auto& id = recorder_.systemAudioMeetingId.get())
        sources.emplace_back(*id, AudioSource::systemAudio);
    return sources;
}

PostProcessingSession::RecordingFacts RecorderComponentSessions::recordingFacts() const
{
    return {recorder_.isRecording.get(),
            recorder_.isCapturePaused.get(),
            recorder_.recordingStartTime.has_value(),
            recorder_.recordingClock().elapsedSeconds(),
            recorder_.sessionLiveTranscriptionEnabled.get(),
            recorder_.sessionAutoRetranscribeDuringRecording.get(),
            recorder_.sessionRetranscribeWindowSeconds,
            recorder_.resumeTimelineOffsetSeconds};
}

bool RecorderComponentSessions::analyzesAfterPostProcessing() const
{
    return recorder_.sessionAutoAnalyzeOnComplete.get() && recorder_.sessionAutoAnalyzeTiming.get() == "after";
}

bool RecorderComponentSessions::hasTranscript() const { return recorder_.hasTranscription.get(); }

void RecorderComponentSessions::noteTranscript() { recorder_.hasTranscription.set(true); }

void RecorderComponentSessions::showStatusMessage(std::string text) { recorder_.statusMessage.set(std::move(text)); }

std::vector<TranscriptionLine> RecorderComponentSessions::linesFromPostProcessingSegments(
    const boost::json::array& segments, AudioSource source) const
{
    return recorder_.linesFromPostProcessingSegments(segments, source);
}

void RecorderComponentSessions::spliceWindow(const boost::json::array& segments, AudioSource source, double start,
                                             double end, double shift)
{
    recorder_.spliceWindow(segments, source, start, end, shift);
}

runtime::Observable<std::vector<TranscriptionLine>>& RecorderComponentSessions::sourceTranscript(AudioSource source)
{
    return recorder_.transcriptOf(source);
}

void RecorderComponentSessions::updateCombinedTranscript() { recorder_.updateCombinedTranscript(); }

boost::asio::awaitable<void> RecorderComponentSessions::selectMeeting(std::string meetingId)
{
    return recorder_.selectMeeting(std::move(meetingId));
}

boost::asio::awaitable<void> RecorderComponentSessions::runAutoAnalyze() { return recorder_.runAutoAnalyze(); }

MeetingHistorySession::ShownMeeting RecorderComponentSessions::shownMeeting()
{
    auto& r = recorder_;
    return {r.meetingName,          r.meetingPurpose,        r.meetingParticipants, r.transcriptionLines,
            r.microphoneTranscript, r.systemAudioTranscript, r.microphoneMeetingId, r.systemAudioMeetingId,
            r.hasRecordedAudio,     r.hasTranscription};
}

bool RecorderComponentSessions::isRecordingUnderWay() const { return recorder_.isRecordingUnderWay(); }

std::optional<std::string> RecorderComponentSessions::recordingSessionId() const { return recorder_.sessionId; }

void RecorderComponentSessions::clearInactivePostProcessingDisplay(const std::optional<std::string>& meetingId)
{
    recorder_.postProcessing().clearInactivePostProcessingDisplay(meetingId);
}

boost::asio::awaitable<void> RecorderComponentSessions::loadAnalysisHistory(std::string meetingId)
{
    return recorder_.loadAnalysisHistory(std::move(meetingId));
}

boost::asio::awaitable<bool> RecorderComponentSessions::attemptDeferredTailRetranscription(std::string meetingId,
                                                                                           AudioSource source,
                                                                                           double durationSeconds)
{
    return recorder_.postProcessing().attemptDeferredTailRetranscription(std::move(meetingId), source, durationSeconds);
}

boost::asio::awaitable<void> RecorderComponentSessions::startNewMeeting() { return recorder_.startNewMeeting(); }

} // namespace nuvlo::meeting
