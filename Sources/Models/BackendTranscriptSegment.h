// One stretch of a stored meeting transcript.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct BackendTranscriptSegment {
    // A speaker as the backend names it: a label, or a number counted from 0.
    struct SpeakerValue {
        std::variant<std::string, std::int64_t> value;

        // The label unchanged, or "Speaker n+1" for a number n ≥ 0; nothing for a negative number.
        std::optional<std::string> stringValue() const;

        static SpeakerValue decode(const json::Decoder& in);
        boost::json::value encode(const json::Encoder& out) const;

        friend bool operator==(const SpeakerValue&, const SpeakerValue&) = default;
    };

    double start = 0;
    double end = 0;
    std::string text;
    std::optional<SpeakerValue> speakerValue;
    std::optional<bool> isInterim;

    static BackendTranscriptSegment decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const BackendTranscriptSegment&, const BackendTranscriptSegment&) = default;
};

} // namespace nuvlo
