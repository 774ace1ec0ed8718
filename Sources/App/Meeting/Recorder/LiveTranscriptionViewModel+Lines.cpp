// The recorder's live lines: the assembly joins them, and an open line that 1.5 s pass without an
// update is completed.
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Runtime/Sleep.h"

namespace nuvlo::meeting {

void LiveTranscriptionViewModel::appendLiveLines(const std::vector<TranscriptionLine>& lines, AudioSource source)
{
    if (lines.empty())
        return;
    if (globalLineBreakTimer_)
        tasks_.cancel(*globalLineBreakTimer_);
    const auto joined = lineAssembly_.join(lines, source, resumeTimelineOffsetSeconds);
    globalLineBreakTimer_ = tasks_.spawn("line completion", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(std::chrono::milliseconds(1500)))
            co_return;
        if (auto self = weak.lock())
            self->lineAssembly_.completeOpenLines();
    }(weak_from_this()));
    lineAssembly_.follow(joined);
}

void LiveTranscriptionViewModel::updateCombinedTranscript() { lineAssembly_.updateCombinedTranscript(); }

} // namespace nuvlo::meeting
