// At the stop, only what the windows left of each source is improved and each meeting is marked
// complete; a meeting left incomplete is improved whole when it is opened again.
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"

#include <fmt/format.h>

#include "App/Meeting/PostProcessing/PostProcessingSession.h"
#include "App/Meeting/PostProcessing/PostProcessingValues.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Meetings/MeetingTranscriptImprovementAPI.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

constexpr int modelWaits = 5;
constexpr auto modelWait = std::chrono::seconds(2);

} // namespace

boost::asio::awaitable<bool> MeetingPostProcessing::performOnStopTailRetranscription()
{
    if (!session_.recordingFacts().hasStartTime)
        co_return false;
    // The stopped recording's meetings, taken before any wait: another meeting may be shown by the
    // time a model is there.
    const double duration = session_.recordingFacts().elapsedSeconds;
    const auto sources = session_.sourceMeetings();
    const auto active = session_.selectedMeeting() ? session_.selectedMeeting()
                        : sources.empty()          ? std::nullopt
                                                   : std::optional(sources.front().first);
    auto weak = weak_from_this();
    for (int attempt = 1; attempt <= modelWaits && values_.postProcessingModel.get().empty(); ++attempt) {
        DevLogger::shared().info(fmt::format("No post-processing model available yet at recording stop; retrying ({}/{})",
                                             attempt, modelWaits),
                                 logContext);
        co_await runtime::sleepFor(modelWait);
        if (weak.expired())
            co_return false;
    }
    if (values_.postProcessingModel.get().empty()) {
        DevLogger::shared().error("Skipping on-stop transcript improvement: no post-processing model became available after "
                                  "10s. This meeting will remain marked incomplete until reopened with a model available.",
                                  logContext);
        values_.postProcessingMessage.set("Transcript improvement skipped - no local model available");
        co_return false;
    }
    values_.isPostProcessing.set(true);
    values_.postProcessingStartedAutomatically.set(true);
    values_.activePostProcessingMeetingId.set(active);
    values_.postProcessingMessage.set("Finishing transcript improvement...");
    bool allComplete = !sources.empty();
    for (const auto& [meetingId, source] : sources) {
        const auto found = lastRetranscribeCheckpointByMeeting.find(meetingId);
        const double checkpoint = found == lastRetranscribeCheckpointByMeeting.end() ? 0 : found->second;
        const double tailStart = checkpoint > 0 ? std::min(duration, checkpoint) : 0;
        if (duration > 0 && tailStart < duration) {
            auto window = retranscribeWindow(meetingId, source, tailStart, duration);
            const bool improved = co_await std::move(window);
            if (weak.expired())
                co_return false;
            if (!improved) {
                allComplete = false;
                continue;
            }
        }
        auto mark = markWindowedRetranscriptionComplete(meetingId);
        const bool marked = co_await std::move(mark);
        if (weak.expired())
            co_return false;
        allComplete = allComplete && marked;
    }
    values_.isPostProcessing.set(false);
    values_.postProcessingStartedAutomatically.set(false);
    values_.activePostProcessingMeetingId.set(std::nullopt);
    values_.postProcessingMessage.set(allComplete ? "Transcript tools complete for all sources"
                                          : "Transcript improvement did not complete for all sources");
    co_return allComplete;
}

boost::asio::awaitable<bool> MeetingPostProcessing::markWindowedRetranscriptionComplete(std::string meetingId)
{
    if (!URLEncoding::isPathSegment(meetingId))
        co_return false;
    try {
        auto send = completeWindowedRetranscription(session_.client(), meetingId);
        const auto answer = co_await std::move(send);
        if (answer.status == 200)
            co_return true;
        DevLogger::shared().error(fmt::format("Could not mark completed iterative retranscription for {} (HTTP {})",
                                              meetingId, answer.status),
                                  logContext);
    } catch (const std::exception&) {
        DevLogger::shared().error("Could not mark completed iterative retranscription for " + meetingId + ": "
                                      + runtime::describeFailure(std::current_exception(), "Unknown error"),
                                  logContext);
    }
    co_return false;
}

boost::asio::awaitable<bool> MeetingPostProcessing::attemptDeferredTailRetranscription(std::string meetingId,
                                                                                            AudioSource source,
                                                                                            double durationSeconds)
{
    if (values_.postProcessingModel.get().empty() || !(durationSeconds > 0))
        co_return false;
    const std::string label(displayName(source));
    DevLogger::shared().info("Resuming incomplete transcript improvement for " + label + " meeting " + meetingId + " on reopen",
                             logContext);
    auto weak = weak_from_this();
    // Another meeting may be on screen by the time the answer comes.
    std::function<std::optional<double>()> place = [this, meetingId] { return shownMeetingShift(meetingId); };
    auto shown = session_.shownMeetingTicket();
    auto window = requestWindow(meetingId, source, 0, durationSeconds, std::move(shown), std::move(place));
    const bool improved = co_await std::move(window);
    if (!improved || weak.expired())
        co_return false;
    auto mark = markWindowedRetranscriptionComplete(meetingId);
    const bool marked = co_await std::move(mark);
    if (marked)
        DevLogger::shared().info("Completed deferred transcript improvement for " + label + " meeting " + meetingId, logContext);
    co_return marked;
}

} // namespace nuvlo::meeting
