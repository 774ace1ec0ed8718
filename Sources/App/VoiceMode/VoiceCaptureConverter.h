// The capture path of one engine run: channel 0 of each captured buffer, resampled to 16 kHz,
// as 16-bit samples framed 1280 at a time for the voice socket, with the buffer's level. Used
// by one thread at a time (the engine's audio thread), so it has no lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/PCMBuffer.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"

namespace nuvlo {

struct VoiceCaptureResult {
    std::vector<std::string> frames;  // whole wire frames, in order
    float level = 0;                  // 0 … 1
};

class VoiceCaptureConverter {
public:
    static constexpr std::size_t samplesPerFrame = 1280;  // 80 ms at 16 kHz

    VoiceCaptureResult process(const platform::audio::PCMBuffer& buffer);
    // A mono copy of channel 0; none for an empty buffer or one that is not 32-bit float.
    static std::optional<platform::audio::PCMBuffer> channelZero(const platform::audio::PCMBuffer& buffer);
    // The 16-bit value sent for a float sample; not-a-number counts as -1.
    static std::int16_t int16Sample(float sample);

    std::size_t pendingCount() const { return pending_.size(); }

private:
    audio::AudioStreamResampler resampler_{audio::AudioStreamResampler::Latency::perBuffer};
    std::vector<std::int16_t> pending_;
};

} // namespace nuvlo
