#include "Models/WidgetPosition.h"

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

// Carried as [x, y, screenID]; further elements are ignored.
WidgetPosition WidgetPosition::decode(const json::Decoder& in)
{
    auto array = in.array();
    return {array.element<double>(0), array.element<double>(1), array.element<std::int64_t>(2)};
}

boost::json::value WidgetPosition::encode(const json::Encoder& out) const
{
    return out.array().append(x).append(y).append(screenID).finish();
}

} // namespace nuvlo
