// Starting a recording by itself for a detected meeting once the models are ready, and the
// countdown and dismissal of its automatic end.
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::armAutoStart(std::string bundleID, std::optional<std::int32_t>, bool enableMic,
                                              std::optional<std::string> title, std::vector<std::string> participants)
{
    if (title && !title->empty())
        meetingName.set(*title);
    if (!participants.empty()) {
        std::string joined;
        for (const auto& participant : participants)
            joined += (joined.empty() ? "" : ", ") + participant;
        meetingParticipants.set(joined);
    }
    enableMicrophone.set(enableMic);
    systemAudioCaptureMode.set(SystemAudioCaptureMode::globalOutput);
    // The application binds the recording only once it runs: a start refused or failed meanwhile
    // leaves the next recording to the person alone.
    AutoEndBinding binding{bundleID.empty() ? std::nullopt : std::optional(bundleID), false};
    statusMessage.set("Preparing to record detected meeting…");
    tasks_.spawn("armed automatic start",
                 [](std::weak_ptr<LiveTranscriptionViewModel> weak, AutoEndBinding binding) -> boost::asio::awaitable<void> {
                     auto self = weak.lock();
                     if (!self)
                         co_return;
                     auto start = self->performArmedAutoStart(std::move(binding));
                     self.reset();
                     co_await std::move(start);
                 }(weak_from_this(), std::move(binding)));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::performArmedAutoStart(AutoEndBinding binding)
{
    auto weak = weak_from_this();
    {
        auto [ready, signal] = runtime::AsyncStream<bool>::make();
        auto following = transcriptionState.subscribe([signal = signal](const TranscriptionState& state) {
            if (state != TranscriptionState::loadingModels)
                signal->yield(true);
        });
        auto next = ready.next();
        co_await std::move(next);
    }
    auto self = weak.lock();
    if (!self || self->isRecording.get())
        co_return;
    // Tapping one application's audio comes with system audio; until then only the whole
    // output is asked for, which the microphone recording stands for.
    if (self->systemAudioCaptureMode.get() != SystemAudioCaptureMode::globalOutput) {
        self->startEndedWithoutRecording.send();
        co_return;
    }
    auto start = self->startDetectedMeetingRecording(std::move(binding));
    self.reset();
    co_await std::move(start);
}

bool LiveTranscriptionViewModel::adoptAutoEndSource(const std::string& bundleID)
{
    if (!isAwaitingAutoEndSource || autoStartedBundleID || bundleID.empty())
        return false;
    autoStartedBundleID = bundleID;
    isAwaitingAutoEndSource = false;
    return true;
}

void LiveTranscriptionViewModel::beginAutoEndCountdown(const std::string& bundleID, runtime::WallTime deadline,
                                                       double totalSeconds)
{
    if (!isRecording.get() || isAutoEndDismissed || autoStartedBundleID != bundleID || !(totalSeconds > 0))
        return;
    // Observable publishes only a different countdown, so a repeated report shows no change.
    autoEndCountdown.set(AutoEndCountdown{deadline, totalSeconds});
}

void LiveTranscriptionViewModel::endAutoEndCountdown(const std::string& bundleID)
{
    if (autoStartedBundleID == bundleID && autoEndCountdown.get())
        autoEndCountdown.set(std::nullopt);
}

void LiveTranscriptionViewModel::dismissAutoEnd()
{
    if (!isRecording.get())
        return;
    isAutoEndDismissed = true;
    autoEndCountdown.set(std::nullopt);
}

} // namespace nuvlo::meeting
