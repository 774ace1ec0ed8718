// The status stream of one source's post-processing: progress into the published values, partial
// and final lines into the source's transcript while the run's meeting is on screen, and the end
// of the stream at "complete", "error" or a failed receive.
#include <algorithm>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/PostProcessing/PostProcessingRunState.h"
#include "App/Meeting/PostProcessing/PostProcessingSession.h"
#include "App/Meeting/PostProcessing/PostProcessingValues.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Meetings/MeetingTranscriptImprovementAPI.h"
#include "Support/LogRedactor.h"

namespace nuvlo::meeting {

namespace {

// The member when it is an array of objects only.
const boost::json::array* statusObjectArray(const boost::json::object& object, std::string_view key)
{
    const auto* value = object.if_contains(key);
    const auto* array = value ? value->if_array() : nullptr;
    if (!array || !std::ranges::all_of(*array, [](const boost::json::value& item) { return item.is_object(); }))
        return nullptr;
    return array;
}

} // namespace

boost::asio::awaitable<void> MeetingPostProcessing::connectPostProcessingWebSocket(std::string meetingId, AudioSource source)
{
    auto& run = PostProcessingRunState::shared();
    run.currentProcessingSource = source;
    run.currentTrackDurationSeconds = trackDurationSeconds(meetingId);
    const auto url = meetingPostProcessingStatusURL(session_.client(), meetingId);
    auto options = session_.client().authorizedWebSocketOptions(url);
    postProcessingWebSocket_ = net::WebSocketTask::create(url, std::move(options));
    auto receive = receivePostProcessingMessages();
    co_await std::move(receive);
}

boost::asio::awaitable<void> MeetingPostProcessing::receivePostProcessingMessages()
{
    auto weak = weak_from_this();
    bool connected = false;
    while (auto socket = postProcessingWebSocket_) {
        net::WebSocketMessage message;
        try {
            if (!std::exchange(connected, true)) {
                auto connect = socket->connect();
                co_await std::move(connect);
            }
            auto next = socket->receive();
            message = co_await std::move(next);
        } catch (const std::exception&) {
            if (!weak.expired())
                endPostProcessingActivity();
            co_return;
        }
        if (weak.expired())
            co_return;
        if (const auto parsed = json::tryParse(message.data); parsed && parsed->is_object())
            handlePostProcessingMessage(parsed->get_object());
        if (!values_.isPostProcessing.get())
            co_return;
    }
}

void MeetingPostProcessing::endPostProcessingActivity()
{
    values_.isPostProcessing.set(false);
    values_.postProcessingStartedAutomatically.set(false);
    values_.activePostProcessingMeetingId.set(std::nullopt);
}

void MeetingPostProcessing::handlePostProcessingMessage(const boost::json::object& message)
{
    auto& run = PostProcessingRunState::shared();
    const auto type = json::stringMember(message, "type");
    if (type == "progress") {
        const double progress = json::numberMember(message, "overall_progress").value_or(0);
        const auto stage = json::stringMember(message, "stage").value_or("");
        values_.postProcessingProgress.set(progress);
        values_.postProcessingStage.set(stage);
        values_.postProcessingMessage.set(json::stringMember(message, "message").value_or(""));
        values_.postProcessingETA.set(json::numberMember(message, "eta_seconds").value_or(0));
        const double current = json::numberMember(message, "current_time").value_or(0);
        const double total = json::numberMember(message, "total_time").value_or(0);
        double aggregate = std::max(progress, 0.0);
        if (run.aggregateTotalSeconds > 0) {
            values_.postProcessingCurrentTime.set(std::min(run.aggregateTotalSeconds, current + run.completedTrackSeconds));
            values_.postProcessingTotalTime.set(run.aggregateTotalSeconds);
            aggregate = std::max(values_.postProcessingAggregateProgress.get(),
                                 (current + run.completedTrackSeconds) / run.aggregateTotalSeconds);
        } else {
            values_.postProcessingCurrentTime.set(current);
            values_.postProcessingTotalTime.set(total);
        }
        values_.postProcessingAggregateProgress.set(std::min(aggregate, 1.0));
        if (stage == "diarization" || stage == "merging")
            session_.noteTranscript();
        const auto* segments = statusObjectArray(message, "new_segments");
        if (isViewingActivePostProcessingMeeting() && !run.isGroupedReloadRun && segments && !segments->empty()
            && run.currentProcessingSource)
            applyPartialPostProcessingSegments(*segments, *run.currentProcessingSource);
    } else if (type == "complete") {
        completePostProcessingSource(message);
    } else if (type == "error") {
        const auto said = json::stringMember(message, "message");
        values_.postProcessingMessage.set("Error: " + (said ? LogRedactor::text(*said) : std::string("Unknown error")));
        endPostProcessingActivity();
        if (auto socket = std::exchange(postProcessingWebSocket_, nullptr))
            socket->cancel();
    }
}

void MeetingPostProcessing::completePostProcessingSource(const boost::json::object& message)
{
    auto& run = PostProcessingRunState::shared();
    values_.postProcessingProgress.set(1.0);
    const auto stage = json::stringMember(message, "stage");
    if (stage == "complete" || stage == "transcription")
        session_.noteTranscript();
    run.completedTrackSeconds += run.currentTrackDurationSeconds;
    if (run.aggregateTotalSeconds > 0)
        values_.postProcessingAggregateProgress.set(
            std::min(1.0, std::max(values_.postProcessingAggregateProgress.get(), run.completedTrackSeconds / run.aggregateTotalSeconds)));
    const auto* transcript = message.if_contains("transcript");
    const auto* segments = transcript && transcript->is_object() ? statusObjectArray(transcript->get_object(), "segments") : nullptr;
    if (isViewingActivePostProcessingMeeting() && !run.isGroupedReloadRun && segments && run.currentProcessingSource) {
        const auto source = *run.currentProcessingSource;
        session_.sourceTranscript(source).set(session_.linesFromPostProcessingSegments(*segments, source));
        session_.updateCombinedTranscript();
    }
    if (!run.processingMeetingIds.empty()) {
        const auto next = std::ranges::find_if(run.processingMeetingIds,
                                               [&run](const std::string& id) { return !run.completedMeetingIds.contains(id); });
        if (next != run.processingMeetingIds.end())
            run.completedMeetingIds.insert(*next);
        if (run.completedMeetingIds.size() < run.processingMeetingIds.size())
            values_.postProcessingMessage.set("Completed " + std::to_string(run.completedMeetingIds.size()) + "/"
                                      + std::to_string(run.processingMeetingIds.size()) + " sources...");
        else
            values_.postProcessingMessage.set("Transcript tools complete!");
    }
    if (auto socket = std::exchange(postProcessingWebSocket_, nullptr))
        socket->cancel();
    run.currentProcessingSource.reset();
}

void MeetingPostProcessing::applyPartialPostProcessingSegments(const boost::json::array& segments, AudioSource source)
{
    auto lines = session_.linesFromPostProcessingSegments(segments, source);
    if (lines.empty())
        return;
    auto& run = PostProcessingRunState::shared();
    auto& transcript = session_.sourceTranscript(source);
    if (run.partialStartedSources.contains(source)) {
        auto updated = transcript.get();
        updated.insert(updated.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        transcript.set(std::move(updated));
    } else {
        transcript.set(std::move(lines));
    }
    run.partialStartedSources.insert(source);
    session_.updateCombinedTranscript();
}

} // namespace nuvlo::meeting
