#include "Models/BackendTranscriptSegment.h"

#include <fmt/format.h>

#include "Platform/JSON/Coding.h"

namespace nuvlo {

std::optional<std::string> BackendTranscriptSegment::SpeakerValue::stringValue() const
{
    if (const auto* label = std::get_if<std::string>(&value))
        return *label;
    auto number = std::get<std::int64_t>(value);
    if (number < 0)
        return std::nullopt;
    // Unsigned, so the largest speaker number still reads one higher instead of overflowing.
    return fmt::format("Speaker {}", static_cast<std::uint64_t>(number) + 1);
}

// An integer first, then a text; 2.5, true, null or anything else is no speaker.
BackendTranscriptSegment::SpeakerValue BackendTranscriptSegment::SpeakerValue::decode(const json::Decoder& in)
{
    const auto& value = in.value();
    if (value.is_number()) {
        try {
            return {in.integer()};
        } catch (const json::DecodingError&) {
            // Falls through to the speaker's own failure below.
        }
    } else if (value.is_string()) {
        return {std::string(value.get_string())};
    }
    throw json::DecodingError(json::DecodingError::Kind::typeMismatch, "Expected String or Int for speaker");
}

boost::json::value BackendTranscriptSegment::SpeakerValue::encode(const json::Encoder& out) const
{
    return std::visit([&](const auto& speaker) { return out.encode(speaker); }, value);
}

} // namespace nuvlo
