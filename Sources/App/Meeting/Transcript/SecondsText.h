// Seconds as the backend reads them back.
#pragma once

#include <string>

namespace nuvlo::meeting {

// The shortest text that reads back to `seconds`, always with a fraction: 600 is "600.0".
std::string secondsText(double seconds);

} // namespace nuvlo::meeting
