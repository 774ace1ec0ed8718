// An alpha value that can fade to a new value on the runtime's clock, reading the value
// reached at any moment on the way. Windows and views share it. Main thread only.
#pragma once

#include <functional>

#include "Platform/AnimationTiming.h"
#include "Platform/Headless/HeadlessClockTransition.h"

namespace nuvlo::platform::headless {

class HeadlessAlphaFade {
public:
    double value() const;
    // Cuts a running fade short where it stands (its completion still runs) and sets `alpha`.
    void set(double alpha);
    // `completion` runs once, when the fade arrives or when set() or a later fade cuts it short.
    void animate(double alpha, runtime::Duration duration, AnimationTiming timing, std::function<void()> completion);

private:
    // While a fade runs the value moves from alpha_ to target_.
    HeadlessClockTransition transition_;
    double alpha_ = 1;
    double target_ = 1;
    AnimationTiming timing_ = AnimationTiming::linear;
};

} // namespace nuvlo::platform::headless
