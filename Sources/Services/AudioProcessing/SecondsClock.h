// A monotonic time source in seconds for the audio trackers; by default the runtime's clock.
#pragma once

#include <functional>

namespace nuvlo::audio {

using SecondsClock = std::function<double()>;

// The given clock, or the current runtime's monotonic clock in seconds when it is empty.
SecondsClock secondsClockOrRuntime(SecondsClock clock);

} // namespace nuvlo::audio
