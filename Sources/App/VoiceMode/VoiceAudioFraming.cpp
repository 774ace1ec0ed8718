#include "App/VoiceMode/VoiceAudioFraming.h"

namespace nuvlo {

std::string VoiceAudioFraming::clientFrame(std::span<const std::int16_t> samples)
{
    std::string frame(1 + 2 * samples.size(), '\0');
    frame[0] = '\x01';
    auto* out = frame.data() + 1;
    for (const auto sample : samples) {
        const auto bits = static_cast<std::uint16_t>(sample);
        *out++ = static_cast<char>(bits & 0xFF);
        *out++ = static_cast<char>(bits >> 8);
    }
    return frame;
}

std::optional<VoiceAudioFraming::SpeechAudio> VoiceAudioFraming::speechAudio(const std::string& frame)
{
    if (frame.size() <= 5 || frame[0] != '\x02' || frame.size() % 2 == 0)
        return std::nullopt;
    std::uint32_t id = 0;
    for (int index = 4; index >= 1; --index)
        id = (id << 8) | static_cast<std::uint8_t>(frame[std::size_t(index)]);
    return SpeechAudio{id, frame.substr(5)};
}

std::vector<float> VoiceAudioFraming::floats(const std::string& int16LittleEndian)
{
    std::vector<float> samples(int16LittleEndian.size() / 2);
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const auto low = static_cast<std::uint8_t>(int16LittleEndian[2 * index]);
        const auto high = static_cast<std::uint8_t>(int16LittleEndian[2 * index + 1]);
        samples[index] = float(static_cast<std::int16_t>(std::uint16_t(low | (high << 8)))) / 32768.0f;
    }
    return samples;
}

} // namespace nuvlo
