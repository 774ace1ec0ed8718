// Windowed re-transcription while recording: at a cadence of a quarter window (5 to 30 s) each
// source's finished stretch since its last improved window is transcribed again and spliced in
// place of its live lines. A failed window stays due and is asked again, longer, at later ticks.
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"

#include <algorithm>
#include <cmath>

#include "App/Meeting/PostProcessing/PostProcessingSession.h"
#include "App/Meeting/PostProcessing/PostProcessingValues.h"
#include "App/Meeting/Transcript/SecondsText.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Meetings/MeetingTranscriptImprovementAPI.h"
#include "Support/Logging/DevLogger.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

constexpr auto statusClearDelay = std::chrono::seconds(2);

std::int64_t windowLength(std::int64_t configured) { return std::max<std::int64_t>(configured, 1); }

// The "segments" member when it is an array of objects only.
const boost::json::array* windowSegments(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto* segments = object ? object->if_contains("segments") : nullptr;
    const auto* array = segments ? segments->if_array() : nullptr;
    if (!array || !std::ranges::all_of(*array, [](const boost::json::value& item) { return item.is_object(); }))
        return nullptr;
    return array;
}

std::string windowText(AudioSource source, double start, double end)
{
    return std::string(displayName(source)) + " [" + secondsText(start) + ", "
           + secondsText(end) + ")";
}

} // namespace

void MeetingPostProcessing::startRetranscribeCadence()
{
    const auto recording = session_.recordingFacts();
    if (!recording.retranscribesDuringRecording)
        return;
    if (retranscribeCadenceTask_)
        tasks_.cancel(*retranscribeCadenceTask_);
    lastRetranscribeCheckpointByMeeting.clear();
    retranscribeWindowInFlight_ = false;
    retranscribeTimelineOffsetSeconds_ = recording.resumeTimelineOffsetSeconds;
    retranscribeShownMeeting_ = session_.shownMeetingTicket();
    const double period = std::clamp(double(windowLength(recording.retranscribeWindowSeconds)) / 4, 5.0, 30.0);
    retranscribeCadenceTask_ = tasks_.spawn(
        "re-transcription cadence",
        retranscribeCadence(weak_from_this(),
                            std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(period))));
}

void MeetingPostProcessing::stopRetranscribeCadence()
{
    if (retranscribeCadenceTask_)
        tasks_.cancel(*retranscribeCadenceTask_);
    retranscribeCadenceTask_.reset();
    retranscribeWindowInFlight_ = false;
    values_.windowRetranscriptionStatus.set(std::nullopt);
}

boost::asio::awaitable<void> MeetingPostProcessing::retranscribeCadence(std::weak_ptr<MeetingPostProcessing> weak,
                                                                            runtime::Duration period)
{
    // Only a cancellation interrupts the sleep.
    while (co_await runtime::sleepFor(period)) {
        auto self = weak.lock();
        if (!self || !self->session_.recordingFacts().isRecording)
            co_return;
        auto tick = self->runRetranscribeCadenceTickIfDue();
        self.reset();
        co_await std::move(tick);
    }
}

boost::asio::awaitable<void> MeetingPostProcessing::runRetranscribeCadenceTickIfDue()
{
    const auto recording = session_.recordingFacts();
    if (retranscribeWindowInFlight_ || !recording.hasStartTime || recording.isCapturePaused
        || !recording.liveTranscriptionEnabled || values_.postProcessingModel.get().empty())
        co_return;
    const double elapsed = recording.elapsedSeconds;
    const auto length = double(windowLength(recording.retranscribeWindowSeconds));
    auto sources = session_.sourceMeetings();
    auto weak = weak_from_this();
    for (auto& [meetingId, source] : sources) {
        const auto checkpoint = lastRetranscribeCheckpointByMeeting.find(meetingId);
        const double start = checkpoint == lastRetranscribeCheckpointByMeeting.end() ? 0 : checkpoint->second;
        if (elapsed <= 0)
            continue;
        const double boundary = std::floor(elapsed / length) * length;
        if (!(start + 0.000001 < boundary))
            continue;
        const double end = std::round(boundary * 1000) / 1000;
        retranscribeWindowInFlight_ = true;
        auto window = retranscribeWindow(meetingId, source, start, end);
        const bool improved = co_await std::move(window);
        if (weak.expired())
            co_return;
        retranscribeWindowInFlight_ = false;
        if (improved)
            lastRetranscribeCheckpointByMeeting[meetingId] = end;
    }
}

boost::asio::awaitable<bool> MeetingPostProcessing::retranscribeWindow(std::string meetingId, AudioSource source,
                                                                            double start, double end)
{
    std::function<std::optional<double>()> place = [offset = retranscribeTimelineOffsetSeconds_] { return std::optional(offset); };
    auto request = requestWindow(std::move(meetingId), source, start, end, retranscribeShownMeeting_, std::move(place));
    co_return co_await std::move(request);
}

boost::asio::awaitable<bool> MeetingPostProcessing::requestWindow(std::string meetingId, AudioSource source, double start,
                                                                       double end, runtime::SessionTicket shown,
                                                                       std::function<std::optional<double>()> place)
{
    if (!(start < end) || !URLEncoding::isPathSegment(meetingId))
        co_return false;
    auto weak = weak_from_this();
    const auto statusID = newUUIDText();
    const auto publish = [this, source, start, end](std::string id, WindowRetranscriptionPhase phase, std::string message) {
        values_.windowRetranscriptionStatus.set(WindowRetranscriptionStatus{std::move(id), source, start, end, phase, std::move(message)});
    };
    std::exception_ptr failure;
    try {
        auto send = retranscribeMeetingWindow(session_.client(), meetingId, values_.postProcessingModel.get(), start, end);
        publish(statusID, WindowRetranscriptionPhase::running, WindowRetranscriptionStatus::messageFor(WindowRetranscriptionPhase::running, source));
        const auto answer = co_await std::move(send);
        if (weak.expired())
            co_return false;
        if (answer.status != 200) {
            DevLogger::shared().error("Window re-transcription failed (HTTP " + std::to_string(answer.status) + ") for "
                                          + windowText(source, start, end),
                                      logContext);
            publish(statusID, WindowRetranscriptionPhase::failed, WindowRetranscriptionStatus::messageFor(WindowRetranscriptionPhase::failed, source));
            scheduleWindowRetranscriptionStatusClear(statusID);
            co_return false;
        }
        const auto body = json::parse(answer.body);
        const auto* segments = windowSegments(body);
        if (!segments) {
            publish(statusID, WindowRetranscriptionPhase::failed, WindowRetranscriptionStatus::unreadableMessage(source));
            scheduleWindowRetranscriptionStatusClear(statusID);
            co_return false;
        }
        publish(statusID, WindowRetranscriptionPhase::applying, WindowRetranscriptionStatus::messageFor(WindowRetranscriptionPhase::applying, source));
        // Once another meeting is shown the improved window is the backend's alone.
        if (const auto shift = shown.isCurrent() ? place() : std::nullopt)
            session_.spliceWindow(*segments, source, start, end, *shift);
        publish(statusID, WindowRetranscriptionPhase::completed, WindowRetranscriptionStatus::messageFor(WindowRetranscriptionPhase::completed, source));
        scheduleWindowRetranscriptionStatusClear(statusID);
        co_return true;
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (weak.expired())
        co_return false;
    DevLogger::shared().error("Error re-transcribing window for " + windowText(source, start, end) + ": "
                                  + runtime::describeFailure(failure, "Unknown error"),
                              logContext);
    const auto failedID = newUUIDText();
    publish(failedID, WindowRetranscriptionPhase::failed, WindowRetranscriptionStatus::messageFor(WindowRetranscriptionPhase::failed, source));
    scheduleWindowRetranscriptionStatusClear(failedID);
    co_return false;
}

void MeetingPostProcessing::scheduleWindowRetranscriptionStatusClear(std::string id)
{
    tasks_.spawn("window status clear", [](std::weak_ptr<MeetingPostProcessing> weak, std::string id) -> boost::asio::awaitable<void> {
        co_await runtime::sleepFor(statusClearDelay);
        auto self = weak.lock();
        if (self && self->values_.windowRetranscriptionStatus.get() && self->values_.windowRetranscriptionStatus.get()->id == id)
            self->values_.windowRetranscriptionStatus.set(std::nullopt);
    }(weak_from_this(), std::move(id)));
}

} // namespace nuvlo::meeting
