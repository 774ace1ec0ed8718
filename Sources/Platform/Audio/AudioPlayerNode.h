// A player attached to an audio engine: buffers scheduled in order play one after another.
// Main thread only; a buffer's completion may run on an audio thread.
#pragma once

#include <functional>

#include "Platform/Audio/PCMBuffer.h"

namespace nuvlo::platform::audio {

class AudioPlayerNode {
public:
    virtual ~AudioPlayerNode() = default;

    // `playedBack` runs once the buffer has been heard, not merely rendered; never after stop().
    virtual void scheduleBuffer(PCMBuffer buffer, std::function<void()> playedBack) = 0;
    virtual void play() = 0;
    // Drops every scheduled buffer.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
};

} // namespace nuvlo::platform::audio
