// The buffers of one IO cycle as the audio service hands them over: a list of buffers, each with
// its channel count and bytes (the data may be missing).
#pragma once

#include <cstdint>
#include <vector>

namespace nuvlo::platform::audio {

struct AudioBuffer {
    std::uint32_t mNumberChannels = 0;
    std::uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

struct AudioBufferList {
    std::vector<AudioBuffer> mBuffers;
};

// A moment of a device's stream: its frame count, and the host time in nanoseconds of the
// runtime's monotonic clock (for the input, when its first frame was captured).
struct AudioTimeStamp {
    double mSampleTime = 0;
    std::uint64_t mHostTime = 0;
};

} // namespace nuvlo::platform::audio
