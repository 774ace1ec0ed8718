// How an animation's value moves over its time: evenly, or starting slowly and speeding up.
#pragma once

namespace nuvlo::platform {

enum class AnimationTiming {
    linear,
    // The platform's standard ease-in curve, a cubic Bézier through (0.42, 0) and (1, 1).
    easeIn,
};

// The share of the change made after `fraction` (0…1) of the time.
double animationProgress(AnimationTiming timing, double fraction);

} // namespace nuvlo::platform
