#include "Platform/Headless/HeadlessAudioPlayerNode.h"

#include <algorithm>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

HeadlessAudioPlayerNode::HeadlessAudioPlayerNode(audio::AudioFormat format)
    : format_(std::move(format))
{
}

void HeadlessAudioPlayerNode::scheduleBuffer(audio::PCMBuffer buffer, std::function<void()> playedBack)
{
    const auto rate = buffer.format().sampleRate > 0 ? buffer.format().sampleRate : format_.sampleRate;
    const auto duration = std::chrono::duration_cast<runtime::Duration>(
        std::chrono::duration<double>(double(buffer.frameLength()) / rate));
    Pending pending{duration, std::move(playedBack)};
    std::unique_lock lock(mutex_);
    scheduled_.push_back(std::move(buffer));
    if (!playing_) {
        waiting_.push_back(std::move(pending));
        return;
    }
    lock.unlock();
    startTimer(std::move(pending));
}

void HeadlessAudioPlayerNode::play()
{
    std::vector<Pending> waiting;
    {
        std::lock_guard lock(mutex_);
        if (playing_)
            return;
        playing_ = true;
        waiting.swap(waiting_);
    }
    for (auto& pending : waiting)
        startTimer(std::move(pending));
}

void HeadlessAudioPlayerNode::stop()
{
    std::lock_guard lock(mutex_);
    playing_ = false;
    ++generation_;
    waiting_.clear();
    playsUntil_ = {};
}

bool HeadlessAudioPlayerNode::isPlaying() const
{
    std::lock_guard lock(mutex_);
    return playing_;
}

std::vector<audio::PCMBuffer> HeadlessAudioPlayerNode::scheduled() const
{
    std::lock_guard lock(mutex_);
    return scheduled_;
}

void HeadlessAudioPlayerNode::startTimer(Pending pending)
{
    auto& runtime = runtime::Runtime::current();
    auto& clock = runtime.clock();
    runtime::TimePoint deadline;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        // Buffers play back to back: each starts where the one before it ends.
        playsUntil_ = std::max(playsUntil_, clock.now()) + pending.duration;
        deadline = playsUntil_;
        generation = generation_;
    }
    std::weak_ptr<HeadlessAudioPlayerNode> weak = weak_from_this();
    clock.asyncWaitUntil(deadline, runtime.mainExecutor(),
                         [weak, generation, playedBack = std::move(pending.playedBack)](boost::system::error_code ec) {
                             auto self = weak.lock();
                             if (ec || !self)
                                 return;
                             {
                                 std::lock_guard lock(self->mutex_);
                                 if (self->generation_ != generation)
                                     return;
                             }
                             if (playedBack)
                                 playedBack();
                         });
}

} // namespace nuvlo::platform::headless
