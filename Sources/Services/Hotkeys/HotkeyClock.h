// The time the hot-key code stamps presses with: the runtime's monotonic clock, so that intervals
// are whole ticks and an interval of exactly a threshold meets it (seconds since 1970 as a double
// lose a quarter of a microsecond at today's dates, enough to miss 0.2 s by a hair).
#pragma once

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

runtime::TimePoint hotkeyNow();

// A threshold given in seconds as whole ticks of the clock (to the nearest tick).
runtime::Duration hotkeyInterval(double seconds);

// An interval in seconds, for what is told in seconds (handlers, log lines).
double hotkeySeconds(runtime::Duration interval);

} // namespace nuvlo
