// Opening a past meeting from the history: its title at once, then its stored transcript as
// lines; a grouped row's members one after another, merged on one timeline. Each opening begins
// the shown meeting's session, and every answer counts only while that session is current.
#include "App/Meeting/History/MeetingHistory.h"

#include <fmt/format.h>

#include "App/Meeting/History/MeetingHistorySession.h"
#include "App/Meeting/History/MeetingHistoryValues.h"
#include "App/Meeting/Transcript/PastMeetingMembers.h"
#include "Services/Meetings/MeetingsAPI.h"

namespace nuvlo::meeting {

namespace {

std::string joinedParticipants(const std::vector<std::string>& participants)
{
    return fmt::format("{}", fmt::join(participants, ", "));
}

const MeetingListItem* firstMeetingWithId(const std::vector<MeetingListItem>& rows, const std::string& id)
{
    for (const auto& row : rows)
        if (row.id == id)
            return &row;
    return nullptr;
}

} // namespace

void MeetingHistory::applyFailedMeetingLoad(const runtime::SessionTicket& opened)
{
    if (!opened.isCurrent())
        return;
    values_.selectedMeetingId.set(std::nullopt);
    values_.isViewingPastMeeting.set(false);
    analysisValues_.isLoadingAnalysisHistory.set(false);
    session_.showStatusMessage("Failed to load meeting");
}

void MeetingHistory::startDeferredImprovement(const std::string& meetingId, const MeetingListItem& metadata,
                                              AudioSource source)
{
    if (metadata.isPostProcessed || !metadata.audioPath || !metadata.durationSeconds || *metadata.durationSeconds <= 0)
        return;
    tasks_.spawn("deferred transcript improvement",
                 [](std::weak_ptr<MeetingHistory> weak, std::string id, AudioSource source,
                    double duration) -> boost::asio::awaitable<void> {
                     if (auto self = weak.lock()) {
                         auto attempt = self->session_.attemptDeferredTailRetranscription(std::move(id), source, duration);
                         self.reset();
                         co_await std::move(attempt);
                     }
                 }(weak_from_this(), meetingId, source, *metadata.durationSeconds));
}

boost::asio::awaitable<void> MeetingHistory::selectMeeting(std::string meetingId)
{
    // Opened under a start still under way, the meeting would become the start's.
    if (session_.isRecordingUnderWay())
        co_return;
    // The recorder may be gone by an answer: nothing of it is touched then.
    const auto owner = weak_from_this();
    const auto shown = session_.shownMeeting();
    const auto* entry = firstMeetingWithId(values_.meetings.get(), meetingId);
    std::optional<MeetingListItem> row = entry ? std::optional(*entry) : std::nullopt;
    const auto opened = session_.beginShownMeeting();
    values_.selectedMeetingId.set(meetingId);
    values_.isViewingPastMeeting.set(true);
    analysisValues_.analysisJustCompleted.set(false);
    session_.clearInactivePostProcessingDisplay(meetingId);
    if (row) {
        shown.meetingName.set(row->name);
        shown.meetingPurpose.set(row->purpose.value_or(""));
        shown.meetingParticipants.set(joinedParticipants(row->participants));
    }
    values_.loadedMeetingTranscript.set(std::nullopt);
    shown.transcriptionLines.set({});
    shown.microphoneTranscript.set({});
    shown.systemAudioTranscript.set({});
    shown.microphoneMeetingId.set(std::nullopt);
    shown.systemAudioMeetingId.set(std::nullopt);
    shown.hasRecordedAudio.set(false);
    shown.hasTranscription.set(false);
    analysisValues_.analysisHistory.set({});
    analysisValues_.isLoadingAnalysisHistory.set(true);
    if (row && row->members && row->members->size() >= 2) {
        auto grouped = loadGroupedMeeting(meetingId, *row->members, row->name, opened);
        co_await std::move(grouped);
        co_return;
    }
    std::optional<std::pair<MeetingListItem, std::optional<BackendMeetingTranscript>>> loaded;
    try {
        auto fetch = getMeeting(session_.client(), meetingId);
        loaded = co_await std::move(fetch);
    } catch (const std::exception&) {
    }
    if (owner.expired())
        co_return;
    if (!loaded) {
        applyFailedMeetingLoad(opened);
        co_return;
    }
    if (!opened.isCurrent())
        co_return;
    const auto& [metadata, transcript] = *loaded;
    shown.meetingName.set(metadata.name);
    shown.meetingPurpose.set(metadata.purpose.value_or(""));
    shown.meetingParticipants.set(joinedParticipants(metadata.participants));
    values_.loadedMeetingTranscript.set(transcript);
    auto lines = PastMeetingMembers::lines(transcript, AudioSource::microphone, 0, metadata.isPostProcessed);
    const bool hasLines = !lines.empty();
    shown.transcriptionLines.set(std::move(lines));
    // A single meeting always shows as the microphone recording, whatever its source.
    shown.microphoneMeetingId.set(meetingId);
    shown.systemAudioMeetingId.set(std::nullopt);
    shown.hasRecordedAudio.set(metadata.audioPath.has_value());
    shown.hasTranscription.set(hasLines);
    startDeferredImprovement(meetingId, metadata, PastMeetingMembers::source(metadata.audioSource));
    auto analyses = session_.loadAnalysisHistory(meetingId);
    co_await std::move(analyses);
}

boost::asio::awaitable<void> MeetingHistory::loadGroupedMeeting(std::string representativeId,
                                                                std::vector<MeetingMember> members,
                                                                std::string displayName, runtime::SessionTicket opened)
{
    const auto owner = weak_from_this();
    const auto shown = session_.shownMeeting();
    std::vector<GroupedTranscriptMerge::MemberInput> inputs;
    std::optional<std::string> microphoneId;
    std::optional<std::string> systemAudioId;
    bool audioSeen = false;
    std::optional<MeetingListItem> representative;
    bool representativeFetched = false;
    for (const auto& member : members) {
        std::optional<std::pair<MeetingListItem, std::optional<BackendMeetingTranscript>>> loaded;
        try {
            auto fetch = getMeeting(session_.client(), member.id);
            loaded = co_await std::move(fetch);
        } catch (const std::exception&) {
        }
        if (owner.expired())
            co_return;
        if (!loaded) {
            applyFailedMeetingLoad(opened);
            co_return;
        }
        inputs.push_back(PastMeetingMembers::input(member, loaded->second));
        const auto source = inputs.back().source;
        (source == AudioSource::microphone ? microphoneId : systemAudioId) = member.id;
        audioSeen = audioSeen || loaded->first.audioPath.has_value();
        // The first member stands in until the representative's own member is fetched.
        if (member.id == representativeId) {
            representative = loaded->first;
            representativeFetched = true;
        } else if (!representativeFetched && !representative) {
            representative = loaded->first;
        }
        startDeferredImprovement(member.id, loaded->first, source);
    }
    auto merged = GroupedTranscriptMerge::merge(inputs);
    if (!opened.isCurrent())
        co_return;
    if (representative) {
        shown.meetingName.set(!displayName.empty() ? displayName : representative->name);
        shown.meetingPurpose.set(representative->purpose.value_or(""));
        shown.meetingParticipants.set(joinedParticipants(representative->participants));
    }
    shown.microphoneTranscript.set(std::move(merged.microphone));
    shown.systemAudioTranscript.set(std::move(merged.systemAudio));
    session_.updateCombinedTranscript();
    values_.loadedMeetingTranscript.set(std::nullopt);
    shown.microphoneMeetingId.set(microphoneId);
    shown.systemAudioMeetingId.set(systemAudioId);
    shown.hasRecordedAudio.set(audioSeen);
    shown.hasTranscription.set(!shown.transcriptionLines.get().empty());
    auto analyses = session_.loadAnalysisHistory(representativeId);
    co_await std::move(analyses);
}

void MeetingHistory::autoViewJustFinishedSession()
{
    const auto shown = session_.shownMeeting();
    auto id = shown.microphoneMeetingId.get() ? shown.microphoneMeetingId.get() : shown.systemAudioMeetingId.get();
    if (!id || (!shown.hasRecordedAudio.get() && shown.transcriptionLines.get().empty()))
        return;
    values_.selectedMeetingId.set(id);
    values_.isViewingPastMeeting.set(true);
    tasks_.spawn("view the finished session",
                 [](std::weak_ptr<MeetingHistory> weak, runtime::SessionTicket finished,
                    std::optional<std::string> session) -> boost::asio::awaitable<void> {
                     if (auto self = weak.lock()) {
                         auto load = self->loadMeetingHistory();
                         self.reset();
                         co_await std::move(load);
                     }
                     auto self = weak.lock();
                     // The finished session is still the meeting shown.
                     if (!self || !finished.isCurrent() || !session)
                         co_return;
                     for (const auto& row : self->values_.meetings.get())
                         if (row.sessionId == session) {
                             self->values_.selectedMeetingId.set(row.id);
                             break;
                         }
                 }(weak_from_this(), session_.shownMeetingTicket(), session_.recordingSessionId()));
}

} // namespace nuvlo::meeting
