#include "Models/WidgetSize.h"

#include <stdexcept>

#include <boost/container_hash/hash.hpp>
#include <fmt/format.h>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/IntegerValue.h"

namespace nuvlo {
namespace {

std::int64_t truncatedDimension(double value, const char* name)
{
    const auto whole = json::integerFromDouble<std::int64_t>(value, json::Fraction::truncated);
    if (!whole)
        throw std::invalid_argument(fmt::format("widget {} {} is not a finite 64-bit size", name, value));
    return *whole;
}

} // namespace

WidgetSize WidgetSize::fromPlatformSize(double width, double height)
{
    return {truncatedDimension(width, "width"), truncatedDimension(height, "height")};
}

// Carried as [width, height]; further elements are ignored.
WidgetSize WidgetSize::decode(const json::Decoder& in)
{
    auto array = in.array();
    return {array.element<std::int64_t>(0), array.element<std::int64_t>(1)};
}

boost::json::value WidgetSize::encode(const json::Encoder& out) const
{
    return out.array().append(width).append(height).finish();
}

} // namespace nuvlo

std::size_t std::hash<nuvlo::WidgetSize>::operator()(const nuvlo::WidgetSize& size) const noexcept
{
    std::size_t seed = 0;
    boost::hash_combine(seed, size.width);
    boost::hash_combine(seed, size.height);
    return seed;
}
