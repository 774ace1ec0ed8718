// Showing an analysis result: which meeting a requested file belongs to, loading a stored one,
// the transcript lines beside it (merged for a grouped meeting) and the meeting details the user
// typed in the session, handed to the session's display.
#include <algorithm>
#include <limits>

#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/Analysis/MeetingAnalysisDisplay.h"
#include "App/Meeting/Analysis/MeetingAnalysisSession.h"
#include "App/Meeting/Analysis/MeetingAnalysisValues.h"
#include "App/Meeting/Transcript/PastMeetingMembers.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Support/TextChecks.h"

namespace nuvlo::meeting {

namespace {

const MeetingListItem* firstListedMeeting(const std::vector<MeetingListItem>& rows, const std::string& id)
{
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const MeetingListItem& row) { return row.id == id; });
    return found == rows.end() ? nullptr : &*found;
}

bool belongsToViewedMeeting(const std::optional<std::string>& resultMeetingId,
                            const std::vector<std::optional<std::string>>& viewedMeetingIds)
{
    return resultMeetingId
        && std::any_of(viewedMeetingIds.begin(), viewedMeetingIds.end(),
                       [&](const std::optional<std::string>& id) { return id && *id == *resultMeetingId; });
}

} // namespace

std::optional<std::string> MeetingAnalysis::analysisViewTargetMeetingId(
    const std::string& filename, const std::optional<std::string>& requestedMeetingId,
    const std::optional<std::string>& selectedMeetingId, const std::optional<std::string>& activeAnalysisMeetingId,
    const std::vector<std::string>& analysisHistoryFilenames, const std::vector<MeetingListItem>& meetings,
    const std::optional<FailedAnalysisOpen>& failedOpen)
{
    const auto current = selectedMeetingId ? selectedMeetingId : activeAnalysisMeetingId;
    const bool listed = std::find(analysisHistoryFilenames.begin(), analysisHistoryFilenames.end(), filename)
        != analysisHistoryFilenames.end();
    if (requestedMeetingId && !requestedMeetingId->empty()) {
        const auto* entry = firstListedMeeting(meetings, *requestedMeetingId);
        if (entry && entry->analysisSummary && entry->analysisSummary->latestFilename == filename)
            return requestedMeetingId;
        if (current == requestedMeetingId && listed)
            return requestedMeetingId;
        return std::nullopt;
    }
    if (failedOpen && failedOpen->filename == filename)
        return failedOpen->meetingId;
    if (listed)
        return current;
    return std::nullopt;
}

boost::asio::awaitable<void> MeetingAnalysis::viewAnalysis(std::string meetingId, std::string filename)
{
    if (values_.isLoadingAnalysisResult.get())
        co_return;
    values_.isLoadingAnalysisResult.set(true);
    values_.analysisResultRequestedFilename.set(filename);
    analysisResultRequestedMeetingId_ = meetingId;
    values_.analysisResultLoadError.set(std::nullopt);
    if (auto display = session_.analysisDisplay())
        display->showLoadingAnalysis();
    std::optional<MeetingAnalysisResult> result;
    try {
        auto fetch = getMeetingAnalysis(session_.client(), meetingId, filename);
        result = co_await std::move(fetch);
    } catch (const std::exception&) {
    }
    if (!result) {
        values_.analysisResultLoadError.set("Couldn’t open this analysis. Please try again.");
        values_.isLoadingAnalysisResult.set(false);
        co_return;
    }
    auto gather = transcriptLinesForAnalysis(meetingId);
    auto lines = co_await std::move(gather);
    showAnalysisResults(*result, filename, std::move(lines));
    values_.analysisResultRequestedFilename.set(std::nullopt);
    analysisResultRequestedMeetingId_.reset();
    values_.isLoadingAnalysisResult.set(false);
}

boost::asio::awaitable<std::optional<std::vector<TranscriptionLine>>>
MeetingAnalysis::transcriptLinesForAnalysis(std::string meetingId)
{
    if (session_.meetingOnScreen() == meetingId)
        co_return std::nullopt;
    const auto* entry = firstListedMeeting(session_.listedMeetings(), meetingId);
    auto members = entry && entry->members ? *entry->members : std::vector<MeetingMember>{};
    std::optional<std::vector<TranscriptionLine>> lines;
    try {
        if (members.size() > 1) {
            auto grouped = groupedTranscriptLines(std::move(members));
            lines = co_await std::move(grouped);
        } else {
            auto fetch = getMeeting(session_.client(), meetingId);
            const auto [metadata, transcript] = co_await std::move(fetch);
            lines = PastMeetingMembers::lines(transcript, AudioSource::microphone, 0, metadata.isPostProcessed);
        }
    } catch (const std::exception&) {
    }
    co_return lines ? std::move(lines) : std::optional(std::vector<TranscriptionLine>{});
}

boost::asio::awaitable<std::vector<TranscriptionLine>> MeetingAnalysis::groupedTranscriptLines(
    std::vector<MeetingMember> members)
{
    std::vector<GroupedTranscriptMerge::MemberInput> inputs;
    for (const auto& member : members) {
        auto fetch = getMeeting(session_.client(), member.id);
        const auto loaded = co_await std::move(fetch);
        inputs.push_back(PastMeetingMembers::input(member, loaded.second));
    }
    auto merged = GroupedTranscriptMerge::merge(inputs);
    auto lines = std::move(merged.microphone);
    lines.insert(lines.end(), merged.systemAudio.begin(), merged.systemAudio.end());
    std::stable_sort(lines.begin(), lines.end(), [](const TranscriptionLine& a, const TranscriptionLine& b) {
        constexpr double last = std::numeric_limits<double>::max();
        return a.timelineStartSeconds.value_or(last) < b.timelineStartSeconds.value_or(last);
    });
    co_return lines;
}

std::optional<std::vector<std::string>> MeetingAnalysis::analysisDisplayParticipants(
    const std::optional<std::vector<std::string>>& storedParticipants, const std::optional<std::string>& resultMeetingId,
    const std::vector<std::optional<std::string>>& viewedMeetingIds, const std::vector<std::string>& currentParticipants)
{
    if (!belongsToViewedMeeting(resultMeetingId, viewedMeetingIds))
        return storedParticipants;
    return currentParticipants.empty() ? std::nullopt : std::optional(currentParticipants);
}

void MeetingAnalysis::showAnalysisResults(const MeetingAnalysisResult& result, std::optional<std::string> filename,
                                          std::optional<std::vector<TranscriptionLine>> transcript)
{
    auto display = session_.analysisDisplay();
    if (!display)
        return;
    auto shown = result;
    const std::vector<std::optional<std::string>> viewed{session_.selectedMeeting(), session_.transcriptMeeting()};
    const bool ours = belongsToViewedMeeting(shown.meetingId, viewed);
    const auto typed = session_.typedMeetingDetails();
    if (const std::string name(trimmingWhiteSpace(typed.name)); ours && !name.empty())
        shown.meetingName = name;
    if (ours) {
        const std::string purpose(trimmingWhiteSpace(typed.purpose));
        shown.meetingPurpose = purpose.empty() ? std::nullopt : std::optional(purpose);
    }
    shown.participants = analysisDisplayParticipants(shown.participants, shown.meetingId, viewed, typed.participantNames);
    const auto* entry = shown.meetingId ? firstListedMeeting(session_.listedMeetings(), *shown.meetingId) : nullptr;
    display->showAnalysis(shown, std::move(filename), transcript ? *transcript : session_.shownTranscriptLines(),
                          entry ? std::optional(entry->startTime) : std::nullopt);
}

} // namespace nuvlo::meeting
