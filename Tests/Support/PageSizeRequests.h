// Sizes and header heights a page may ask its window for, at the edges of what numbers can hold,
// and the check that a frame made from one still lies on a screen.
#pragma once

#include <cmath>
#include <vector>

#include <boost/json/value.hpp>
#include <gtest/gtest.h>

#include "Platform/Geometry.h"
#include "Platform/Window.h"

namespace nuvlo::testing {

struct PageSizeRequest {
    boost::json::value width;
    boost::json::value height;
};

// One length per side: none is a size a screen holds, except the fractions and 5000 on a large one.
inline std::vector<boost::json::value> pageLengths()
{
    return {0,
            -1,
            1e308,
            -1e308,
            1e-300,
            std::int64_t(1) << 31,
            (std::int64_t(1) << 53) + 1,
            std::uint64_t(1) << 63,
            1e30,
            5000,
            300.25,
            -0.5};
}

// Each length as both sides, then beside an ordinary other side, then fractions.
inline std::vector<PageSizeRequest> pageSizeRequests()
{
    std::vector<PageSizeRequest> requests;
    for (const auto& length : pageLengths()) {
        requests.push_back({length, length});
        requests.push_back({length, 200});
        requests.push_back({300, length});
    }
    requests.push_back({320.5, 180.75});
    return requests;
}

// `frame` finite, of positive size and inside the visible frame of one of `screens`.
inline bool liesOnAScreen(const platform::Rect& frame, const std::vector<platform::Screen>& screens)
{
    for (const double side : {frame.minX(), frame.minY(), frame.size.width, frame.size.height})
        if (!std::isfinite(side))
            return false;
    if (!(frame.size.width > 0 && frame.size.height > 0))
        return false;
    for (const auto& screen : screens) {
        const auto& visible = screen.visibleFrame;
        if (frame.minX() >= visible.minX() && frame.maxX() <= visible.maxX() && frame.minY() >= visible.minY() &&
            frame.maxY() <= visible.maxY())
            return true;
    }
    return false;
}

inline std::string describeFrame(const platform::Rect& frame)
{
    return "{{" + std::to_string(frame.minX()) + ", " + std::to_string(frame.minY()) + "}, {" +
           std::to_string(frame.size.width) + ", " + std::to_string(frame.size.height) + "}}";
}

} // namespace nuvlo::testing
