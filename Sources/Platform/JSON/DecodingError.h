// The one failure of decoding: malformed JSON, a missing key, a null or wrongly typed value,
// or a value the record rejects. Every decode in this layer throws it; nothing returns a partial record.
#pragma once

#include "Platform/JSON/CodingError.h"

namespace nuvlo::json {

class DecodingError : public CodingError {
public:
    enum class Kind {
        keyNotFound,    // a required key is absent
        valueNotFound,  // a required value is null, or an array ends too early
        typeMismatch,   // the JSON type differs from the field's type
        dataCorrupted,  // not JSON, an unknown enumeration text, a bad date, a number out of range
    };

    DecodingError(Kind kind, std::string description);

    Kind kind() const noexcept { return kind_; }

private:
    Kind kind_;
};

} // namespace nuvlo::json
