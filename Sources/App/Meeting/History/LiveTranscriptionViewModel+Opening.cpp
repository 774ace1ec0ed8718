// Opening a past meeting from the history: its title at once, then its stored transcript as
// lines; a grouped row's members one after another, merged on one timeline. Every answer counts
// only while its meeting is still the selected one.
#include <fmt/format.h>

#include "App/Meeting/History/PastMeetingMembers.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/TranscriptSegmentCoalescer.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Support/UUIDText.h"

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

std::vector<TranscriptionLine> LiveTranscriptionViewModel::linesFromTranscript(
    const std::optional<BackendMeetingTranscript>& transcript, AudioSource source, double startOffset, bool isPostProcessed)
{
    if (!transcript)
        return {};
    std::vector<TranscriptionLine> lines;
    for (const auto& segment : transcript->segments) {
        TranscriptionLine line;
        line.id = newUUIDText();
        line.text = segment.text;
        line.speakerID = segment.speakerValue ? segment.speakerValue->stringValue() : std::nullopt;
        line.isInterim = segment.isInterim.value_or(false);
        line.start = fmt::format("{:.2f}", startOffset + segment.start);
        line.end = fmt::format("{:.2f}", startOffset + segment.end);
        line.diff = segment.end - segment.start;
        line.timelineStartSeconds = startOffset + segment.start;
        line.timelineEndSeconds = startOffset + segment.end;
        line.source = source;
        line.lineComplete = true;
        lines.push_back(std::move(line));
    }
    if (isPostProcessed)
        return lines;
    return TranscriptSegmentCoalescer::coalesce(lines, 5, 2.0, normalizeWhitespace);
}

void LiveTranscriptionViewModel::applyFailedMeetingLoad(const std::string& meetingId)
{
    if (selectedMeetingId.get() != meetingId)
        return;
    selectedMeetingId.set(std::nullopt);
    isViewingPastMeeting.set(false);
    isLoadingAnalysisHistory.set(false);
    statusMessage.set("Failed to load meeting");
}

void LiveTranscriptionViewModel::startDeferredImprovement(const std::string& meetingId, const MeetingListItem& metadata,
                                                          AudioSource source)
{
    if (metadata.isPostProcessed || !metadata.audioPath || !metadata.durationSeconds || *metadata.durationSeconds <= 0)
        return;
    tasks_.spawn("deferred transcript improvement",
                 [](std::weak_ptr<LiveTranscriptionViewModel> weak, std::string id, AudioSource source,
                    double duration) -> boost::asio::awaitable<void> {
                     if (auto self = weak.lock()) {
                         auto attempt = self->attemptDeferredTailRetranscription(std::move(id), source, duration);
                         self.reset();
                         co_await std::move(attempt);
                     }
                 }(weak_from_this(), meetingId, source, *metadata.durationSeconds));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::selectMeeting(std::string meetingId)
{
    if (isRecording.get())
        co_return;
    const auto* entry = firstMeetingWithId(meetings.get(), meetingId);
    std::optional<MeetingListItem> row = entry ? std::optional(*entry) : std::nullopt;
    selectedMeetingId.set(meetingId);
    isViewingPastMeeting.set(true);
    analysisJustCompleted.set(false);
    clearInactivePostProcessingDisplay(meetingId);
    if (row) {
        meetingName.set(row->name);
        meetingPurpose.set(row->purpose.value_or(""));
        meetingParticipants.set(joinedParticipants(row->participants));
    }
    loadedMeetingTranscript.set(std::nullopt);
    transcriptionLines.set({});
    microphoneTranscript.set({});
    systemAudioTranscript.set({});
    microphoneMeetingId.set(std::nullopt);
    systemAudioMeetingId.set(std::nullopt);
    hasRecordedAudio.set(false);
    hasTranscription.set(false);
    analysisHistory.set({});
    isLoadingAnalysisHistory.set(true);
    if (row && row->members && row->members->size() >= 2) {
        auto grouped = loadGroupedMeeting(meetingId, *row->members, row->name);
        co_await std::move(grouped);
        co_return;
    }
    std::optional<std::pair<MeetingListItem, std::optional<BackendMeetingTranscript>>> loaded;
    try {
        auto fetch = getMeeting(client(), meetingId);
        loaded = co_await std::move(fetch);
    } catch (const std::exception&) {
    }
    if (!loaded) {
        applyFailedMeetingLoad(meetingId);
        co_return;
    }
    if (selectedMeetingId.get() != meetingId)
        co_return;
    const auto& [metadata, transcript] = *loaded;
    meetingName.set(metadata.name);
    meetingPurpose.set(metadata.purpose.value_or(""));
    meetingParticipants.set(joinedParticipants(metadata.participants));
    loadedMeetingTranscript.set(transcript);
    auto lines = linesFromTranscript(transcript, AudioSource::microphone, 0, metadata.isPostProcessed);
    const bool hasLines = !lines.empty();
    transcriptionLines.set(std::move(lines));
    // A single meeting always shows as the microphone recording, whatever its source.
    microphoneMeetingId.set(meetingId);
    systemAudioMeetingId.set(std::nullopt);
    hasRecordedAudio.set(metadata.audioPath.has_value());
    hasTranscription.set(hasLines);
    startDeferredImprovement(meetingId, metadata, PastMeetingMembers::source(metadata.audioSource));
    auto analyses = loadAnalysisHistory(meetingId);
    co_await std::move(analyses);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadGroupedMeeting(std::string representativeId,
                                                                            std::vector<MeetingMember> members,
                                                                            std::string displayName)
{
    std::vector<GroupedTranscriptMerge::MemberInput> inputs;
    std::optional<std::string> microphoneId;
    std::optional<std::string> systemAudioId;
    bool audioSeen = false;
    std::optional<MeetingListItem> representative;
    bool representativeFetched = false;
    for (const auto& member : members) {
        std::optional<std::pair<MeetingListItem, std::optional<BackendMeetingTranscript>>> loaded;
        try {
            auto fetch = getMeeting(client(), member.id);
            loaded = co_await std::move(fetch);
        } catch (const std::exception&) {
        }
        if (!loaded) {
            applyFailedMeetingLoad(representativeId);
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
    if (selectedMeetingId.get() != representativeId)
        co_return;
    if (representative) {
        meetingName.set(!displayName.empty() ? displayName : representative->name);
        meetingPurpose.set(representative->purpose.value_or(""));
        meetingParticipants.set(joinedParticipants(representative->participants));
    }
    microphoneTranscript.set(std::move(merged.microphone));
    systemAudioTranscript.set(std::move(merged.systemAudio));
    updateCombinedTranscript();
    loadedMeetingTranscript.set(std::nullopt);
    microphoneMeetingId.set(microphoneId);
    systemAudioMeetingId.set(systemAudioId);
    hasRecordedAudio.set(audioSeen);
    hasTranscription.set(!transcriptionLines.get().empty());
    auto analyses = loadAnalysisHistory(representativeId);
    co_await std::move(analyses);
}

void LiveTranscriptionViewModel::autoViewJustFinishedSession()
{
    auto id = microphoneMeetingId.get() ? microphoneMeetingId.get() : systemAudioMeetingId.get();
    if (!id || (!hasRecordedAudio.get() && transcriptionLines.get().empty()))
        return;
    selectedMeetingId.set(id);
    isViewingPastMeeting.set(true);
    tasks_.spawn("view the finished session",
                 [](std::weak_ptr<LiveTranscriptionViewModel> weak, std::string meetingId,
                    std::optional<std::string> session) -> boost::asio::awaitable<void> {
                     if (auto self = weak.lock()) {
                         auto load = self->loadMeetingHistory();
                         self.reset();
                         co_await std::move(load);
                     }
                     auto self = weak.lock();
                     if (!self || !self->isViewingPastMeeting.get() || self->selectedMeetingId.get() != meetingId || !session)
                         co_return;
                     for (const auto& row : self->meetings.get())
                         if (row.sessionId == session) {
                             self->selectedMeetingId.set(row.id);
                             break;
                         }
                 }(weak_from_this(), *id, sessionId));
}

} // namespace nuvlo::meeting
