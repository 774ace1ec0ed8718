// How an animation's value moves over its time: a cubic Bézier curve from (0, 0) to (1, 1) through
// two control points, the first coordinate being time and the second the share of the change.
#pragma once

namespace nuvlo::platform {

struct AnimationTiming {
    double x1 = 0;
    double y1 = 0;
    double x2 = 1;
    double y2 = 1;

    // Evenly.
    static const AnimationTiming linear;
    // The platform's standard ease-in curve, starting slowly and speeding up.
    static const AnimationTiming easeIn;

    bool operator==(const AnimationTiming&) const = default;
};

inline constexpr AnimationTiming AnimationTiming::linear{0, 0, 1, 1};
inline constexpr AnimationTiming AnimationTiming::easeIn{0.42, 0, 1, 1};

// The share of the change made after `fraction` (0…1) of the time.
double animationProgress(const AnimationTiming& timing, double fraction);

} // namespace nuvlo::platform
