// What runs after a stop with post-stop actions: re-transcription and analysis in the order the
// session's automation asks, in a task of their own that nothing cancels.
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

namespace {

boost::asio::awaitable<void> runStopAutomation(std::weak_ptr<LiveTranscriptionViewModel> weak,
                                               std::vector<LiveTranscriptionViewModel::StopAutomationStep> steps,
                                               bool tailMode, std::optional<std::string> sessionId,
                                               std::set<std::string> meetingIds)
{
    bool retranscribed = false;
    for (const auto step : steps) {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (step == LiveTranscriptionViewModel::StopAutomationStep::analyze) {
            // The re-transcription runs the analysis that follows it itself.
            if (retranscribed)
                continue;
            auto analyze = self->runAutoAnalyze();
            self.reset();
            co_await std::move(analyze);
            continue;
        }
        retranscribed = true;
        if (!tailMode) {
            auto postProcess = self->postProcessing().startPostProcessing("transcribe", true);
            self.reset();
            co_await std::move(postProcess);
            continue;
        }
        self->postProcessingStartedAutomatically.set(true);
        auto tail = self->postProcessing().performOnStopTailRetranscription();
        self.reset();
        const bool succeeded = co_await std::move(tail);
        if (succeeded) {
            auto reloadSelf = weak.lock();
            if (!reloadSelf)
                co_return;
            auto reload = reloadSelf->reloadJustFinishedMeetingAfterTailRetranscription(sessionId, meetingIds);
            reloadSelf.reset();
            co_await std::move(reload);
        }
        auto after = weak.lock();
        if (!after)
            co_return;
        if (after->sessionAutoAnalyzeOnComplete.get() && after->sessionAutoAnalyzeTiming.get() == "after") {
            auto analyze = after->runAutoAnalyze();
            after.reset();
            co_await std::move(analyze);
        }
    }
}

} // namespace

void LiveTranscriptionViewModel::triggerStopAutomationIfNeeded(bool forceRetranscribe)
{
    if (forceRetranscribe && sessionAutoAnalyzeOnComplete.get())
        sessionAutoAnalyzeTiming.set("after");
    const bool retranscribe = hasRecordedAudio.get() && (forceRetranscribe || sessionAutoRetranscribeOnStop.get());
    auto steps = PostProcessingAutomation::plan(retranscribe, sessionAutoAnalyzeOnComplete.get(), sessionAutoAnalyzeTiming.get());
    stopAutomationSteps.send(steps);
    if (steps.empty())
        return;
    const bool tailMode = sessionAutoRetranscribeDuringRecording.get()
                          && std::ranges::any_of(postProcessing_->lastRetranscribeCheckpointByMeeting,
                                                 [](const auto& checkpoint) { return checkpoint.second > 0; });
    std::set<std::string> meetingIds;
    for (const auto* id : {&microphoneMeetingId.get(), &systemAudioMeetingId.get()})
        if (*id)
            meetingIds.insert(**id);
    tasks_.spawn("stop automation", runStopAutomation(weak_from_this(), std::move(steps), tailMode, sessionId, std::move(meetingIds)));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::reloadJustFinishedMeetingAfterTailRetranscription(
    std::optional<std::string> sessionId, std::set<std::string> meetingIds)
{
    if (meetingIds.empty() || isRecording.get() || !isViewingPastMeeting.get())
        co_return;
    auto weak = weak_from_this();
    auto load = loadMeetingHistory();
    co_await std::move(load);
    auto self = weak.lock();
    if (!self || self->isRecording.get() || !self->isViewingPastMeeting.get() || !self->selectedMeetingId.get())
        co_return;
    const auto selected = *self->selectedMeetingId.get();
    std::optional<std::string> match;
    if (sessionId)
        for (const auto& meeting : self->meetings.get())
            if (meeting.sessionId == sessionId) {
                match = meeting.id;
                break;
            }
    std::optional<std::string> reopen;
    if (meetingIds.contains(selected))
        reopen = match.value_or(selected);
    else if (match == selected)
        reopen = selected;
    if (!reopen)
        co_return;
    auto select = self->selectMeeting(*reopen);
    self.reset();
    co_await std::move(select);
}

} // namespace nuvlo::meeting
