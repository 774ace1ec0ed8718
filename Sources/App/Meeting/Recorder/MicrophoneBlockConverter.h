// Turns the microphone's buffers, in whatever format and at whatever true rate the device
// delivers them, into 16 kHz mono signed 16-bit blocks. One streaming converter runs per input
// rate and is drained into the next block when the rate changes, and at the end, so every
// captured frame is converted exactly once. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Audio/PCMBuffer.h"
#include "Services/AudioProcessing/AudioInputRateEstimator.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"

namespace nuvlo::meeting {

class MicrophoneBlockConverter {
public:
    struct Block {
        // Little-endian 16-bit samples.
        std::string bytes;
        std::uint32_t frames = 0;
        // At least one frame, every sample 0.
        bool silent = false;
        float level = 0;
        // How long before the buffer's first frame the block's first sample was captured: what
        // the converter held back of the buffers before.
        double leadSeconds = 0;
    };

    explicit MicrophoneBlockConverter(audio::AudioInputRateEstimator::Clock now = {});

    // A new stream whose device declares this rate; what the converter held is dropped.
    void reset(double declaredSampleRate);
    // Nothing for a buffer the converter cannot take.
    std::optional<Block> convert(const platform::audio::PCMBuffer& buffer);
    // What the converter still holds; the next buffer starts a fresh stream.
    Block drain();

    // Clipped and rounded to 16 bits.
    static Block blockOf(const std::string& floats);

private:
    audio::AudioInputRateEstimator estimator_;
    // Of the current stream: seconds of input taken and of blocks handed out.
    double inputSeconds_ = 0;
    double outputSeconds_ = 0;
    audio::AudioStreamResampler resampler_{audio::AudioStreamResampler::Latency::perBuffer};
};

} // namespace nuvlo::meeting
