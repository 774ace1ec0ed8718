// A floating widget's position and screen as the backend stores it inside settings records.
#pragma once

#include <cstdint>
#include <functional>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct WidgetPosition {
    double x = 0;
    double y = 0;
    std::int64_t screenID = 0;

    static WidgetPosition decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const WidgetPosition&, const WidgetPosition&) = default;
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::WidgetPosition> {
    std::size_t operator()(const nuvlo::WidgetPosition& position) const noexcept;
};
