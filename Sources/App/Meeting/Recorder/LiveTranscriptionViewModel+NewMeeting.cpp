// A new meeting (every trace of the previous one cleared, running post-processing and analysis
// left to finish), and resuming a past one as its next recording part.
#include <algorithm>

#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

boost::asio::awaitable<void> LiveTranscriptionViewModel::startNewMeeting()
{
    prepareFreshRecordingSession();
    hasRecordedAudio.set(false);
    hasTranscription.set(false);
    resetPostProcessingDisplayForNewMeeting();
    sessionAutomationSeeded = false;
    liveTranscriptionSelectionTouched = false;
    sessionLiveEngineOverride.set(std::nullopt);
    analysis_->resetForNewMeeting();
    meetingName.set(defaultMeetingName());
    meetingPurpose.set("");
    meetingParticipants.set("");
    statusMessage.set("Ready to start transcription");
    connectionState.set(ConnectionState::ready);
    auto defaults = loadLiveTranscriptionDefault();
    co_await std::move(defaults);
    auto history = loadMeetingHistory();
    co_await std::move(history);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::resumeSelectedMeeting()
{
    if (isRecording.get() || !selectedMeetingId.get())
        co_return;
    const auto meetingId = *selectedMeetingId.get();
    const MeetingListItem* entry = nullptr;
    for (const auto& row : meetings.get())
        if (row.id == meetingId) {
            entry = &row;
            break;
        }
    auto session = entry && entry->sessionId ? *entry->sessionId : sessionId ? *sessionId : newUUIDText();
    std::optional<std::int64_t> lastPart;
    if (entry && entry->members)
        for (const auto& member : *entry->members)
            if (member.recordingPartIndex)
                lastPart = std::max(lastPart.value_or(*member.recordingPartIndex), *member.recordingPartIndex);
    const int partIndex = lastPart ? static_cast<int>(*lastPart + 1) : 1;
    const double offset = computeResumeTimelineOffset(entry);
    prepareResumeRecordingSession(std::move(session), offset, partIndex, meetingId);
    auto start = startRecording();
    co_await std::move(start);
}

double LiveTranscriptionViewModel::computeResumeTimelineOffset(const MeetingListItem* listEntry) const
{
    double offset = 0;
    for (const auto& line : transcriptionLines.get())
        if (line.timelineEndSeconds)
            offset = std::max(offset, *line.timelineEndSeconds);
    if (!listEntry)
        return offset;
    if (listEntry->members)
        for (const auto& member : *listEntry->members)
            offset = std::max(offset, member.timelineOffsetSeconds.value_or(0) + member.durationSeconds.value_or(0));
    if (listEntry->durationSeconds && *listEntry->durationSeconds >= offset)
        return *listEntry->durationSeconds;
    return offset;
}

} // namespace nuvlo::meeting
