#include "Platform/AnimationTiming.h"

#include <algorithm>

namespace nuvlo::platform {

namespace {

// One coordinate of a cubic Bézier from 0 to 1 with control values `c1` and `c2`.
double bezierCoordinate(double c1, double c2, double t)
{
    const double u = 1 - t;
    return 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t;
}

} // namespace

double animationProgress(const AnimationTiming& timing, double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (timing.x1 == timing.y1 && timing.x2 == timing.y2)
        return fraction;
    // With both time coordinates within 0…1, time rises monotonically along the curve, so
    // bisection finds the point whose time is the fraction.
    double low = 0;
    double high = 1;
    for (int step = 0; step < 40; ++step) {
        const double mid = (low + high) / 2;
        (bezierCoordinate(timing.x1, timing.x2, mid) < fraction ? low : high) = mid;
    }
    return bezierCoordinate(timing.y1, timing.y2, (low + high) / 2);
}

} // namespace nuvlo::platform
