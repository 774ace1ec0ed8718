// Screen geometry in the platform's coordinates: points, y grows upwards, so maxY is the top edge.
#pragma once

#include <algorithm>

namespace nuvlo::platform {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    double area() const { return size.width * size.height; }
    Point center() const { return {midX(), midY()}; }

    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }

    // The overlap of both rectangles; empty (zero size) when they do not overlap.
    Rect intersection(const Rect& other) const
    {
        const double x0 = std::max(minX(), other.minX());
        const double y0 = std::max(minY(), other.minY());
        const double x1 = std::min(maxX(), other.maxX());
        const double y1 = std::min(maxY(), other.maxY());
        if (x1 <= x0 || y1 <= y0)
            return {};
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }

    bool operator==(const Rect&) const = default;
};

} // namespace nuvlo::platform
