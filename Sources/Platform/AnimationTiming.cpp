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

double easeInProgress(double fraction)
{
    // x(t) rises monotonically, so bisection finds the t whose x is the time fraction.
    double low = 0;
    double high = 1;
    for (int step = 0; step < 40; ++step) {
        const double mid = (low + high) / 2;
        (bezierCoordinate(0.42, 1.0, mid) < fraction ? low : high) = mid;
    }
    return bezierCoordinate(0.0, 1.0, (low + high) / 2);
}

} // namespace

double animationProgress(AnimationTiming timing, double fraction)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    switch (timing) {
    case AnimationTiming::linear:
        return fraction;
    case AnimationTiming::easeIn:
        return easeInProgress(fraction);
    }
    return fraction;
}

} // namespace nuvlo::platform
