#include "App/AgentTaskResult/DetachedAgentTaskWindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace nuvlo {

namespace {

constexpr double detachedPlacementGap = 24;

platform::Rect detachedPlacementClamp(const platform::Rect& frame, const platform::Rect& visible)
{
    const double width = std::min(visible.size.width, frame.size.width);
    const double height = std::min(visible.size.height, frame.size.height);
    return {{std::min(visible.maxX() - width, std::max(frame.minX(), visible.minX())),
             std::min(visible.maxY() - height, std::max(frame.minY(), visible.minY()))},
            {width, height}};
}

double detachedPlacementOverlap(const platform::Rect& candidate, const std::vector<platform::Rect>& occupied)
{
    double area = 0;
    for (const auto& frame : occupied) {
        const double width = std::max(0.0, std::min(candidate.maxX(), frame.maxX()) - std::max(candidate.minX(), frame.minX()));
        const double height = std::max(0.0, std::min(candidate.maxY(), frame.maxY()) - std::max(candidate.minY(), frame.minY()));
        area += width * height;
    }
    return area;
}

} // namespace

platform::Rect DetachedAgentTaskWindowPlacement::frame(platform::Size windowSize, const platform::Rect& source,
                                                       const platform::Rect& visible,
                                                       const std::vector<platform::Rect>& occupied)
{
    const platform::Size size{std::min(visible.size.width, windowSize.width), std::min(visible.size.height, windowSize.height)};
    std::vector<platform::Rect> candidates;
    for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{0, 0}, {28, -28}, {-28, 28}, {56, -56}, {-56, 56}}) {
        const double right = source.maxX() + detachedPlacementGap + dx;
        const double left = source.minX() - size.width - detachedPlacementGap + dx;
        const double top = source.maxY() - size.height + dy;
        const double bottom = source.minY() + dy;
        for (const auto& origin : {platform::Point{right, top}, platform::Point{left, top}, platform::Point{right, bottom},
                                   platform::Point{left, bottom}})
            candidates.push_back(detachedPlacementClamp({origin, size}, visible));
    }
    if (occupied.empty())
        return candidates.front();
    const auto centre = source.center();
    auto distance = [&](const platform::Rect& rect) {
        return std::hypot(rect.center().x - centre.x, rect.center().y - centre.y);
    };
    const platform::Rect* best = nullptr;
    double bestOverlap = 0;
    for (const auto& candidate : candidates) {
        const double overlap = detachedPlacementOverlap(candidate, occupied);
        if (overlap == 0)
            return candidate;
        if (!best || overlap < bestOverlap || (overlap == bestOverlap && distance(candidate) < distance(*best))) {
            best = &candidate;
            bestOverlap = overlap;
        }
    }
    return *best;
}

} // namespace nuvlo
