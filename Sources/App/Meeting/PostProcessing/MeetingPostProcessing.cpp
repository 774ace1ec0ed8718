// The post-processing run: every source of the meeting improved by the backend, one after the
// other, each followed on its status stream; then a grouped meeting is reloaded and the automatic
// analysis may follow. One run at a time: a start while one is active is refused.
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"

#include <algorithm>
#include <chrono>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/json/object.hpp>

#include "App/Meeting/PostProcessing/PostProcessingRunState.h"
#include "App/Meeting/PostProcessing/PostProcessingSession.h"
#include "App/Meeting/PostProcessing/PostProcessingValues.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Meetings/MeetingTranscriptImprovementAPI.h"
#include "Support/SharedDateFormatters.h"

namespace nuvlo::meeting {

namespace {

AudioSource memberSource(const MeetingMember& member)
{
    return member.source && boost::algorithm::to_lower_copy(*member.source) == "microphone" ? AudioSource::microphone
                                                                                           : AudioSource::systemAudio;
}

std::string postProcessingStartText(const std::string& operation, std::size_t sources)
{
    std::string text = operation == "both"         ? "Starting transcript tools"
                       : operation == "transcribe" ? "Starting transcript improvement"
                                                   : "Starting speaker labeling";
    if (sources >= 2)
        text += " (" + std::to_string(sources) + " audio sources)";
    return text + "...";
}

// A start is accepted with status 200 and a JSON object of string values.
void checkPostProcessingStart(const APIResponse& answer, AudioSource source)
{
    if (answer.status != 200)
        throw std::runtime_error("Failed to start post-processing for " + std::string(displayName(source)));
    const auto body = json::parse(answer.body);
    const auto* object = body.if_object();
    if (!object || std::ranges::any_of(*object, [](const auto& member) { return !member.value().is_string(); }))
        throw std::runtime_error("The post-processing answer is not an object of texts.");
}

std::optional<double> memberStartSeconds(const MeetingMember& member)
{
    if (!member.startTime)
        return std::nullopt;
    auto date = SharedDateFormatters::internetDateTimeWithFractionalSeconds().parse(*member.startTime);
    if (!date)
        date = SharedDateFormatters::internetDateTime().parse(*member.startTime);
    if (!date)
        return std::nullopt;
    return double(date->seconds().time_since_epoch().count()) + std::chrono::duration<double>(date->fraction()).count();
}

} // namespace

MeetingPostProcessing::MeetingPostProcessing(PostProcessingSession& session, PostProcessingValues& values)
    : session_(session)
    , values_(values)
{
}

MeetingPostProcessing::~MeetingPostProcessing()
{
    tasks_.close();
    if (postProcessingWebSocket_)
        postProcessingWebSocket_->cancel();
}

boost::asio::awaitable<void> MeetingPostProcessing::startPostProcessing(std::string operation, bool startedAutomatically)
{
    // Two runs would write the one run state.
    if (values_.isPostProcessing.get())
        co_return;
    auto pairs = groupedMeetingMembersForPostProcessing();
    const bool grouped = !pairs.empty();
    if (!grouped) {
        pairs = session_.sourceMeetings();
    }
    const auto selectionAtStart = session_.selectedMeeting();
    const bool analyzeAfter = session_.analyzesAfterPostProcessing();
    if (pairs.empty() || values_.postProcessingModel.get().empty() || (operation == "diarize" && !session_.hasTranscript()))
        co_return;
    const auto representative = selectionAtStart ? selectionAtStart : std::optional(pairs.front().first);
    std::vector<std::string> ids;
    for (const auto& pair : pairs)
        ids.push_back(pair.first);

    values_.isPostProcessing.set(true);
    values_.postProcessingStartedAutomatically.set(startedAutomatically);
    values_.postProcessingProgress.set(0);
    values_.postProcessingAggregateProgress.set(0);
    values_.postProcessingStage.set("queued");
    values_.activePostProcessingMeetingId.set(representative);
    auto& run = PostProcessingRunState::shared();
    run.processingMeetingIds = ids;
    run.completedMeetingIds.clear();
    run.partialStartedSources.clear();
    values_.postProcessingSourceTotal.set(static_cast<int>(pairs.size()));
    values_.postProcessingSourceIndex.set(0);
    run.aggregateTotalSeconds = aggregatePostProcessingTotalSeconds(ids);
    run.completedTrackSeconds = 0;
    run.isGroupedReloadRun = grouped;
    postProcessingSourceStartOffsets = grouped ? std::map<AudioSource, double>{} : computeSourceStartOffsets(ids);
    values_.postProcessingMessage.set(postProcessingStartText(operation, pairs.size()));

    auto weak = weak_from_this();
    for (std::size_t index = 0; index < pairs.size(); ++index) {
        values_.postProcessingSourceIndex.set(static_cast<int>(index + 1));
        auto [meetingId, source] = pairs[index];
        auto process = postProcessSource(std::move(meetingId), source, operation);
        co_await std::move(process);
        if (weak.expired())
            co_return;
    }

    values_.isPostProcessing.set(false);
    values_.postProcessingAggregateProgress.set(1.0);
    values_.postProcessingMessage.set("Transcript tools complete for all sources");
    values_.postProcessingStartedAutomatically.set(false);
    values_.activePostProcessingMeetingId.set(std::nullopt);
    run.reset();
    values_.postProcessingSourceIndex.set(0);
    values_.postProcessingSourceTotal.set(0);

    if (grouped && selectionAtStart && session_.selectedMeeting() == selectionAtStart && !session_.recordingFacts().isRecording) {
        auto reopen = session_.selectMeeting(*selectionAtStart);
        co_await std::move(reopen);
        if (weak.expired())
            co_return;
    }
    if (analyzeAfter && session_.meetingOnScreen() == representative) {
        auto analyze = session_.runAutoAnalyze();
        co_await std::move(analyze);
    }
}

boost::asio::awaitable<void> MeetingPostProcessing::postProcessSource(std::string meetingId, AudioSource source,
                                                                           std::string operation)
{
    auto weak = weak_from_this();
    std::exception_ptr failure;
    try {
        auto start = startMeetingPostProcessing(session_.client(), meetingId, values_.postProcessingModel.get(), std::move(operation));
        const auto answer = co_await std::move(start);
        if (weak.expired())
            co_return;
        checkPostProcessingStart(answer, source);
        auto stream = connectPostProcessingWebSocket(meetingId, source);
        co_await std::move(stream);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure && !weak.expired())
        values_.postProcessingMessage.set("Error updating transcript for " + std::string(displayName(source)) + ": "
                                  + runtime::describeFailure(failure, "Unknown error"));
}

bool MeetingPostProcessing::isViewingActivePostProcessingMeeting() const
{
    return session_.meetingOnScreen() == values_.activePostProcessingMeetingId.get();
}

void MeetingPostProcessing::resetPostProcessingDisplayForNewMeeting()
{
    if (values_.isPostProcessing.get()) {
        // A running post-processing run is never interrupted: only its display moves aside.
        clearInactivePostProcessingDisplay(std::nullopt);
    } else {
        for (auto* figure : {&values_.postProcessingProgress, &values_.postProcessingAggregateProgress, &values_.postProcessingCurrentTime,
                             &values_.postProcessingTotalTime, &values_.postProcessingETA})
            figure->set(0);
        values_.postProcessingMessage.set("");
        values_.postProcessingStage.set("");
        values_.postProcessingStartedAutomatically.set(false);
        values_.activePostProcessingMeetingId.set(std::nullopt);
    }
    values_.windowRetranscriptionStatus.set(std::nullopt);
    values_.isApplyingWindowedRetranscription.set(false);
}

void MeetingPostProcessing::clearInactivePostProcessingDisplay(const std::optional<std::string>& meetingId)
{
    if (meetingId == values_.activePostProcessingMeetingId.get())
        return;
    values_.postProcessingProgress.set(0);
    values_.postProcessingAggregateProgress.set(0);
    values_.postProcessingMessage.set("");
    values_.postProcessingStage.set("");
    values_.postProcessingCurrentTime.set(0);
    values_.postProcessingTotalTime.set(0);
    values_.postProcessingETA.set(0);
}

std::vector<std::pair<std::string, AudioSource>> MeetingPostProcessing::groupedMeetingMembersForPostProcessing() const
{
    const auto selected = session_.selectedMeeting();
    if (!selected)
        return {};
    const auto& list = session_.listedMeetings();
    const auto item = std::ranges::find_if(list, [&selected](const MeetingListItem& meeting) {
        return meeting.id == *selected
               || (meeting.members && std::ranges::any_of(*meeting.members, [&selected](const MeetingMember& member) {
                       return member.id == *selected;
                   }));
    });
    if (item == list.end() || !item->members || item->members->empty())
        return {};
    auto members = *item->members;
    std::ranges::stable_sort(members, [](const MeetingMember& left, const MeetingMember& right) {
        const auto leftPart = left.recordingPartIndex.value_or(0);
        const auto rightPart = right.recordingPartIndex.value_or(0);
        if (leftPart != rightPart)
            return leftPart < rightPart;
        return memberSource(left) == AudioSource::microphone && memberSource(right) != AudioSource::microphone;
    });
    std::vector<std::pair<std::string, AudioSource>> pairs;
    for (const auto& member : members)
        pairs.emplace_back(member.id, memberSource(member));
    return pairs;
}

std::vector<MeetingMember> MeetingPostProcessing::matchingMeetingMembers(const std::vector<std::string>& ids) const
{
    std::vector<MeetingMember> matching;
    for (const auto& meeting : session_.listedMeetings())
        if (meeting.members)
            for (const auto& member : *meeting.members)
                if (std::ranges::find(ids, member.id) != ids.end())
                    matching.push_back(member);
    return matching;
}

double MeetingPostProcessing::aggregatePostProcessingTotalSeconds(const std::vector<std::string>& ids) const
{
    double total = 0;
    for (const auto& member : matchingMeetingMembers(ids))
        total += member.durationSeconds.value_or(0);
    return total;
}

std::map<AudioSource, double> MeetingPostProcessing::computeSourceStartOffsets(const std::vector<std::string>& ids) const
{
    std::vector<std::pair<AudioSource, double>> starts;
    for (const auto& member : matchingMeetingMembers(ids))
        if (const auto start = memberStartSeconds(member))
            starts.emplace_back(memberSource(member), *start);
    if (starts.empty())
        return {};
    const double reference = std::ranges::min(starts, {}, &std::pair<AudioSource, double>::second).second;
    std::map<AudioSource, double> offsets;
    for (const auto& [source, start] : starts)
        offsets[source] = std::max(0.0, start - reference);
    return offsets;
}

std::optional<double> MeetingPostProcessing::shownMeetingShift(const std::string& meetingId) const
{
    const auto selected = session_.selectedMeeting();
    if (!selected)
        return std::nullopt;
    for (const auto& meeting : session_.listedMeetings()) {
        if (!meeting.members)
            continue;
        const auto& members = *meeting.members;
        const auto member = std::ranges::find(members, meetingId, &MeetingMember::id);
        const bool shown = meeting.id == *selected || std::ranges::find(members, *selected, &MeetingMember::id) != members.end();
        if (!shown || member == members.end())
            continue;
        // As the grouped transcript places it: after the earliest start of its recording part.
        const auto start = memberStartSeconds(*member);
        std::optional<double> partStart;
        for (const auto& other : members)
            if (other.recordingPartIndex.value_or(0) == member->recordingPartIndex.value_or(0))
                if (const auto otherStart = memberStartSeconds(other); otherStart && (!partStart || *otherStart < *partStart))
                    partStart = otherStart;
        return start && partStart ? std::max(0.0, *start - *partStart) : 0.0;
    }
    return *selected == meetingId ? std::optional(0.0) : std::nullopt;
}

double MeetingPostProcessing::trackDurationSeconds(const std::string& id) const
{
    const auto members = matchingMeetingMembers({id});
    return members.empty() ? 0 : members.front().durationSeconds.value_or(0);
}

} // namespace nuvlo::meeting
