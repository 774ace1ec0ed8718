// The wall time the hot-key code stamps presses with, from the runtime's clock.
#pragma once

namespace nuvlo {

// Seconds since 1970.
double hotkeySecondsSince1970();

} // namespace nuvlo
