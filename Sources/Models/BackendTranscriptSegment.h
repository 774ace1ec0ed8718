// One stretch of a stored meeting transcript.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Fields.h"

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

    static constexpr auto fields()
    {
        using T = BackendTranscriptSegment;
        return json::fields(json::required("start", &T::start),
                            json::required("end", &T::end),
                            json::required("text", &T::text),
                            json::optional("speaker", &T::speakerValue),
                            json::optional("is_interim", &T::isInterim));
    }
};

} // namespace nuvlo
