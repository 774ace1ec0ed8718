// The status stream of one source's post-processing: progress into the published values, partial
// and final lines into the source's transcript while the run's meeting is on screen, and the end
// of the stream at "complete", "error" or a failed receive.
#include <algorithm>

#include "App/Meeting/PostProcessing/PostProcessingRunState.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Meetings/MeetingTranscriptImprovementAPI.h"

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

boost::asio::awaitable<void> LiveTranscriptionViewModel::connectPostProcessingWebSocket(std::string meetingId, AudioSource source)
{
    auto& run = PostProcessingRunState::shared();
    run.currentProcessingSource = source;
    run.currentTrackDurationSeconds = trackDurationSeconds(meetingId);
    const auto url = meetingPostProcessingStatusURL(client(), meetingId);
    const auto request = client().authorizedRequest(url);
    net::WebSocketOptions options;
    options.headers = request.headers;
    options.connectTimeout = request.timeout;
    postProcessingWebSocket_ = net::WebSocketTask::create(url, std::move(options));
    auto receive = receivePostProcessingMessages();
    co_await std::move(receive);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::receivePostProcessingMessages()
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
        if (!isPostProcessing.get())
            co_return;
    }
}

void LiveTranscriptionViewModel::endPostProcessingActivity()
{
    isPostProcessing.set(false);
    postProcessingStartedAutomatically.set(false);
    activePostProcessingMeetingId.set(std::nullopt);
}

void LiveTranscriptionViewModel::handlePostProcessingMessage(const boost::json::object& message)
{
    auto& run = PostProcessingRunState::shared();
    const auto type = json::stringMember(message, "type");
    if (type == "progress") {
        const double progress = json::numberMember(message, "overall_progress").value_or(0);
        const auto stage = json::stringMember(message, "stage").value_or("");
        postProcessingProgress.set(progress);
        postProcessingStage.set(stage);
        postProcessingMessage.set(json::stringMember(message, "message").value_or(""));
        postProcessingETA.set(json::numberMember(message, "eta_seconds").value_or(0));
        const double current = json::numberMember(message, "current_time").value_or(0);
        const double total = json::numberMember(message, "total_time").value_or(0);
        double aggregate = std::max(progress, 0.0);
        if (run.aggregateTotalSeconds > 0) {
            postProcessingCurrentTime.set(std::min(run.aggregateTotalSeconds, current + run.completedTrackSeconds));
            postProcessingTotalTime.set(run.aggregateTotalSeconds);
            aggregate = std::max(postProcessingAggregateProgress.get(),
                                 (current + run.completedTrackSeconds) / run.aggregateTotalSeconds);
        } else {
            postProcessingCurrentTime.set(current);
            postProcessingTotalTime.set(total);
        }
        postProcessingAggregateProgress.set(std::min(aggregate, 1.0));
        if (stage == "diarization" || stage == "merging")
            hasTranscription.set(true);
        const auto* segments = statusObjectArray(message, "new_segments");
        if (isViewingActivePostProcessingMeeting() && !run.isGroupedReloadRun && segments && !segments->empty()
            && run.currentProcessingSource)
            applyPartialPostProcessingSegments(*segments, *run.currentProcessingSource);
    } else if (type == "complete") {
        completePostProcessingSource(message);
    } else if (type == "error") {
        postProcessingMessage.set("Error: " + json::stringMember(message, "message").value_or("Unknown error"));
        endPostProcessingActivity();
        if (auto socket = std::exchange(postProcessingWebSocket_, nullptr))
            socket->cancel();
    }
}

void LiveTranscriptionViewModel::completePostProcessingSource(const boost::json::object& message)
{
    auto& run = PostProcessingRunState::shared();
    postProcessingProgress.set(1.0);
    const auto stage = json::stringMember(message, "stage");
    if (stage == "complete" || stage == "transcription")
        hasTranscription.set(true);
    run.completedTrackSeconds += run.currentTrackDurationSeconds;
    if (run.aggregateTotalSeconds > 0)
        postProcessingAggregateProgress.set(
            std::min(1.0, std::max(postProcessingAggregateProgress.get(), run.completedTrackSeconds / run.aggregateTotalSeconds)));
    const auto* transcript = message.if_contains("transcript");
    const auto* segments = transcript && transcript->is_object() ? statusObjectArray(transcript->get_object(), "segments") : nullptr;
    if (isViewingActivePostProcessingMeeting() && !run.isGroupedReloadRun && segments && run.currentProcessingSource) {
        const auto source = *run.currentProcessingSource;
        (source == AudioSource::systemAudio ? systemAudioTranscript : microphoneTranscript)
            .set(linesFromPostProcessingSegments(*segments, source));
        updateCombinedTranscript();
    }
    if (!run.processingMeetingIds.empty()) {
        const auto next = std::ranges::find_if(run.processingMeetingIds,
                                               [&run](const std::string& id) { return !run.completedMeetingIds.contains(id); });
        if (next != run.processingMeetingIds.end())
            run.completedMeetingIds.insert(*next);
        if (run.completedMeetingIds.size() < run.processingMeetingIds.size())
            postProcessingMessage.set("Completed " + std::to_string(run.completedMeetingIds.size()) + "/"
                                      + std::to_string(run.processingMeetingIds.size()) + " sources...");
        else
            postProcessingMessage.set("Transcript tools complete!");
    }
    if (auto socket = std::exchange(postProcessingWebSocket_, nullptr))
        socket->cancel();
    run.currentProcessingSource.reset();
}

void LiveTranscriptionViewModel::applyPartialPostProcessingSegments(const boost::json::array& segments, AudioSource source)
{
    auto lines = linesFromPostProcessingSegments(segments, source);
    if (lines.empty())
        return;
    auto& run = PostProcessingRunState::shared();
    auto& transcript = source == AudioSource::systemAudio ? systemAudioTranscript : microphoneTranscript;
    if (run.partialStartedSources.contains(source)) {
        auto updated = transcript.get();
        updated.insert(updated.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        transcript.set(std::move(updated));
    } else {
        transcript.set(std::move(lines));
    }
    run.partialStartedSources.insert(source);
    updateCombinedTranscript();
}

} // namespace nuvlo::meeting
