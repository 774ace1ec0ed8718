// Starting a recording by itself for a detected meeting once the models are ready, or for a
// calendar meeting at once, and the countdown and dismissal of its automatic end.
#include <fmt/format.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::armAutoStart(MeetingLaunch launch)
{
    if (refusesStart(true))
        return;
    applyLaunch(launch);
    // The application binds the recording only once it runs: a start refused or failed meanwhile
    // leaves the next recording to the person alone.
    tasks_.spawn("armed automatic start",
                 [](std::weak_ptr<LiveTranscriptionViewModel> weak, AutoEndBinding binding) -> boost::asio::awaitable<void> {
                     auto self = weak.lock();
                     if (!self)
                         co_return;
                     auto start = self->performArmedAutoStart(std::move(binding));
                     self.reset();
                     co_await std::move(start);
                 }(weak_from_this(), std::move(launch.binding)));
}

void LiveTranscriptionViewModel::launchCalendarMeeting(MeetingLaunch launch)
{
    if (refusesStart(true))
        return;
    applyLaunch(launch);
    // Under way from here: what comes before its task runs is refused as during its settings read.
    const auto generation = admitStart(true);
    if (!generation)
        return;
    tasks_.spawn("calendar meeting recording",
                 [](std::weak_ptr<LiveTranscriptionViewModel> weak, std::uint64_t generation,
                    AutoEndBinding binding) -> boost::asio::awaitable<void> {
                     auto self = weak.lock();
                     if (!self)
                         co_return;
                     auto start = self->runAdmittedStart(generation, std::move(binding));
                     self.reset();
                     co_await std::move(start);
                 }(weak_from_this(), *generation, std::move(launch.binding)));
}

void LiveTranscriptionViewModel::applyLaunch(const MeetingLaunch& launch)
{
    if (launch.title && !launch.title->empty())
        meetingName.set(*launch.title);
    if (!launch.participants.empty())
        meetingParticipants.set(fmt::format("{}", fmt::join(launch.participants, ", ")));
    enableMicrophone.set(launch.enableMicrophone);
    systemAudioCaptureMode.set(SystemAudioCaptureMode::globalOutput);
    statusMessage.set(launch.statusMessage);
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
    auto start = self->beginStart(std::optional<AutoEndBinding>(std::move(binding)));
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
