// The description of an audio stream as the audio service reports it.
#pragma once

#include <cstdint>

#include "Platform/Audio/AudioObjects.h"

namespace nuvlo::platform::audio {

constexpr FourCharCode kAudioFormatLinearPCM = fourCC("lpcm");

constexpr std::uint32_t kAudioFormatFlagIsFloat = 1u << 0;
constexpr std::uint32_t kAudioFormatFlagIsBigEndian = 1u << 1;
constexpr std::uint32_t kAudioFormatFlagIsSignedInteger = 1u << 2;
constexpr std::uint32_t kAudioFormatFlagIsPacked = 1u << 3;
constexpr std::uint32_t kAudioFormatFlagIsNonInterleaved = 1u << 5;

struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    FourCharCode mFormatID = 0;
    std::uint32_t mFormatFlags = 0;
    std::uint32_t mBytesPerPacket = 0;
    std::uint32_t mFramesPerPacket = 0;
    std::uint32_t mBytesPerFrame = 0;
    std::uint32_t mChannelsPerFrame = 0;
    std::uint32_t mBitsPerChannel = 0;
    std::uint32_t mReserved = 0;
    bool operator==(const AudioStreamBasicDescription&) const = default;

    // Packed 32-bit float linear PCM.
    static AudioStreamBasicDescription float32(double sampleRate, std::uint32_t channels, bool interleaved)
    {
        const std::uint32_t frameBytes = interleaved ? 4 * channels : 4;
        return {sampleRate,
                kAudioFormatLinearPCM,
                kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | (interleaved ? 0 : kAudioFormatFlagIsNonInterleaved),
                frameBytes,
                1,
                frameBytes,
                channels,
                32,
                0};
    }
};

} // namespace nuvlo::platform::audio
