#include "Platform/JSON/Coding.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "Platform/JSON/PeerValueText.h"

namespace nuvlo::json::detail {

void requireFinite(double number)
{
    if (!std::isfinite(number)) {
        throw EncodingError(fmt::format("The number {} cannot be written in JSON.", number));
    }
}

void throwUnknownRawText(std::string_view text)
{
    throw DecodingError(DecodingError::Kind::dataCorrupted, fmt::format("\"{}\" is not one of the known values.", quotedPeerValue(text)));
}

float narrowToFloat(double number)
{
    if (std::abs(number) > double(std::numeric_limits<float>::max())) {
        throw DecodingError(DecodingError::Kind::dataCorrupted, fmt::format("The number {} does not fit a float.", number));
    }
    return static_cast<float>(number);
}

} // namespace nuvlo::json::detail
