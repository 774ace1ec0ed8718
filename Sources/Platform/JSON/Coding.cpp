#include "Platform/JSON/Coding.h"

#include <cmath>

#include <fmt/format.h>

namespace nuvlo::json::detail {

void requireFinite(double number)
{
    if (!std::isfinite(number)) {
        throw EncodingError(fmt::format("The number {} cannot be written in JSON.", number));
    }
}

void throwUnknownRawText(std::string_view text)
{
    throw DecodingError(DecodingError::Kind::dataCorrupted, fmt::format("\"{}\" is not one of the known values.", text));
}

void throwIntegerOutOfRange(std::int64_t value)
{
    throw DecodingError(DecodingError::Kind::dataCorrupted, fmt::format("The number {} is out of range.", value));
}

} // namespace nuvlo::json::detail
