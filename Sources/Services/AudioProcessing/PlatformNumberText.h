// Numbers in the text the platform prints for them in diagnostics.
#pragma once

#include <string>

namespace nuvlo::audio {

// A double as the platform prints it: 48000.0, 44100.5.
std::string platformDoubleText(double value);

} // namespace nuvlo::audio
