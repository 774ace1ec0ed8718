// The voice socket's binary frames: microphone audio out (0x01, then 16-bit little-endian
// samples) and speech audio in (0x02, a 32-bit little-endian speech id, then the samples).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nuvlo {

struct VoiceAudioFraming {
    VoiceAudioFraming() = delete;

    struct SpeechAudio {
        std::uint32_t speechID = 0;
        std::string pcm;
    };

    static std::string clientFrame(std::span<const std::int16_t> samples);
    // Longer than 5 bytes, kind 0x02 and an odd length; none for any other frame.
    static std::optional<SpeechAudio> speechAudio(const std::string& frame);
    // Each little-endian sample over 32768; a trailing odd byte is ignored.
    static std::vector<float> floats(const std::string& int16LittleEndian);
};

} // namespace nuvlo
