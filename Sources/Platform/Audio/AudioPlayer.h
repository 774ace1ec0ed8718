// Plays one recording held in memory: made from the file's bytes, prepared, started and stopped,
// with its length and a position to read and move. Main thread only; the finished handler runs
// there once playback reaches the end by itself (not after stop()).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace nuvlo::platform::audio {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void prepareToPlay() = 0;
    // Whether playback started.
    virtual bool play() = 0;
    // Halts playback where it is; the position stays.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Seconds.
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    // One handler; an empty one removes it. The flag tells whether the audio played cleanly.
    virtual void setFinishedHandler(std::function<void(bool successfully)> handler) = 0;
};

class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    // Throws std::runtime_error with the decoder's text when the bytes are no audio it can read.
    virtual std::shared_ptr<AudioPlayer> makePlayer(std::string bytes) = 0;
};

} // namespace nuvlo::platform::audio
