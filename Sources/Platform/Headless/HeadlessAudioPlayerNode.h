// A player node with no speaker behind it: scheduled buffers play one after another from play()
// on, each completing on the main executor once its duration has passed on the runtime's clock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/Audio/AudioPlayerNode.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform::headless {

class HeadlessAudioPlayerNode final : public audio::AudioPlayerNode,
                                      public std::enable_shared_from_this<HeadlessAudioPlayerNode> {
public:
    explicit HeadlessAudioPlayerNode(audio::AudioFormat format);

    void scheduleBuffer(audio::PCMBuffer buffer, std::function<void()> playedBack) override;
    void play() override;
    void stop() override;
    bool isPlaying() const override;

    const audio::AudioFormat& format() const { return format_; }
    // Every buffer scheduled so far, in order.
    std::vector<audio::PCMBuffer> scheduled() const;

private:
    struct Pending {
        runtime::Duration duration;
        std::function<void()> playedBack;
    };
    void startTimer(Pending pending);

    audio::AudioFormat format_;
    mutable std::mutex mutex_;
    bool playing_ = false;
    std::uint64_t generation_ = 0;
    runtime::TimePoint playsUntil_{};
    std::vector<Pending> waiting_;
    std::vector<audio::PCMBuffer> scheduled_;
};

} // namespace nuvlo::platform::headless
