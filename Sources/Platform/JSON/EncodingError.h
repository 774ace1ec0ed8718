// The failure of encoding or writing: a value JSON cannot hold (a non-finite number,
// an AnyCodable of an unsupported kind). Nothing is written when it is thrown.
#pragma once

#include "Platform/JSON/CodingError.h"

namespace nuvlo::json {

class EncodingError : public CodingError {
public:
    using CodingError::CodingError;
};

} // namespace nuvlo::json
