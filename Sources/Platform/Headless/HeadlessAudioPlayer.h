// A player with no device behind it: libsndfile reads the bytes (so only real audio makes a
// player), and time passes on the runtime's clock, so the finished handler runs at the
// recording's end in virtual time. Nothing is heard. Tests make starts refuse and read every
// player made.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/cancellation_signal.hpp>

#include "Platform/Audio/AudioPlayer.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform::headless {

class HeadlessAudioPlayer final : public audio::AudioPlayer, public std::enable_shared_from_this<HeadlessAudioPlayer> {
public:
    // Throws std::runtime_error with libsndfile's text for bytes it cannot read.
    HeadlessAudioPlayer(std::string bytes, bool refusesPlay);
    ~HeadlessAudioPlayer() override;

    void prepareToPlay() override;
    bool play() override;
    void stop() override;
    bool isPlaying() const override;
    double duration() const override;
    double currentTime() const override;
    void setCurrentTime(double seconds) override;
    void setFinishedHandler(std::function<void(bool successfully)> handler) override;

    bool isPrepared() const { return prepared_; }
    // The bytes the player was made from.
    const std::string& bytes() const { return bytes_; }

private:
    void scheduleFinish();
    void cancelFinish();

    std::string bytes_;
    double duration_ = 0;
    bool refusesPlay_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    // The position when playback last started or moved, and the clock's time then.
    double position_ = 0;
    runtime::TimePoint positionTakenAt_{};
    std::function<void(bool)> finished_;
    // Fires the wait on the clock that ends playback.
    std::shared_ptr<boost::asio::cancellation_signal> finishWait_;
};

class HeadlessAudioPlayerFactory final : public audio::AudioPlayerFactory {
public:
    std::shared_ptr<audio::AudioPlayer> makePlayer(std::string bytes) override;

    // Players made from now on refuse to start while set.
    void setRefusesPlay(bool refuses);
    // Every player made, oldest first.
    std::vector<std::shared_ptr<HeadlessAudioPlayer>> players() const;

private:
    mutable std::mutex mutex_;
    bool refusesPlay_ = false;
    std::vector<std::shared_ptr<HeadlessAudioPlayer>> players_;
};

} // namespace nuvlo::platform::headless
