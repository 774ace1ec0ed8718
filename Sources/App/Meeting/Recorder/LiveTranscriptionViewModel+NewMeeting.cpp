// A new meeting (every trace of the previous one cleared, running post-processing and analysis
// left to finish), and resuming a past one as its next recording part.
#include <algorithm>

#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Transcript/RecordingPartIndex.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

// The first row of the list with that id.
const MeetingListItem* meetingRowWithId(const std::vector<MeetingListItem>& rows, const std::string& meetingId)
{
    const auto found = std::ranges::find(rows, meetingId, &MeetingListItem::id);
    return found == rows.end() ? nullptr : &*found;
}

} // namespace

boost::asio::awaitable<void> LiveTranscriptionViewModel::startNewMeeting()
{
    prepareFreshRecordingSession();
    hasRecordedAudio.set(false);
    hasTranscription.set(false);
    postProcessing_->resetPostProcessingDisplayForNewMeeting();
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
    // Prepared under a start under way or a cancel's reset, the resume would re-point their session.
    if (isRecordingUnderWay() || cancelling_ || !selectedMeetingId.get())
        co_return;
    const auto partIndex = selectedMeetingNextPart();
    if (!partIndex)
        co_return;
    const auto meetingId = *selectedMeetingId.get();
    const MeetingListItem* entry = meetingRowWithId(meetings.get(), meetingId);
    auto session = entry && entry->sessionId ? *entry->sessionId : sessionId ? *sessionId : newUUIDText();
    const double offset = computeResumeTimelineOffset(entry);
    prepareResumeRecordingSession(std::move(session), offset, *partIndex, meetingId);
    auto start = startRecording();
    co_await std::move(start);
}

std::optional<int> LiveTranscriptionViewModel::selectedMeetingNextPart() const
{
    const auto& meetingId = selectedMeetingId.get();
    const MeetingListItem* entry = meetingId ? meetingRowWithId(meetings.get(), *meetingId) : nullptr;
    return entry && entry->members ? RecordingPartIndex::next(*entry->members) : 1;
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
