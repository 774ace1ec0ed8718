// A floating widget's size as the backend stores it inside several settings records.
#pragma once

#include <cstdint>
#include <functional>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct WidgetSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    // Truncates a window size toward zero. Throws std::invalid_argument when a dimension is not
    // finite or lies outside the signed 64-bit range, which no window size can be.
    static WidgetSize fromPlatformSize(double width, double height);

    static WidgetSize decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const WidgetSize&, const WidgetSize&) = default;
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::WidgetSize> {
    std::size_t operator()(const nuvlo::WidgetSize& size) const noexcept;
};
