#include "Models/WidgetPosition.h"

#include <cmath>

#include <boost/container_hash/hash.hpp>

#include "Platform/JSON/Coding.h"

std::size_t std::hash<nuvlo::WidgetPosition>::operator()(const nuvlo::WidgetPosition& position) const noexcept
{
    std::size_t seed = 0;
    // Adding 0.0 turns -0.0 into 0.0, so positions that compare equal hash alike.
    boost::hash_combine(seed, position.x + 0.0);
    boost::hash_combine(seed, position.y + 0.0);
    boost::hash_combine(seed, position.screenID);
    return seed;
}

namespace nuvlo {

namespace {

// The parser reads a number too large for a double (1e400) as infinity; no screen has such a place.
double coordinate(const json::ArrayDecoder& array, std::size_t index)
{
    double value = array.element<double>(index);
    if (!std::isfinite(value)) {
        json::DecodingError error(json::DecodingError::Kind::dataCorrupted, "A widget coordinate must be finite.");
        error.prependIndex(index);
        throw error;
    }
    return value;
}

} // namespace

// Carried as [x, y, screenID]; further elements are ignored.
WidgetPosition WidgetPosition::decode(const json::Decoder& in)
{
    auto array = in.array();
    return {coordinate(array, 0), coordinate(array, 1), array.element<std::int64_t>(2)};
}

boost::json::value WidgetPosition::encode(const json::Encoder& out) const
{
    return out.array().append(x).append(y).append(screenID).finish();
}

} // namespace nuvlo
