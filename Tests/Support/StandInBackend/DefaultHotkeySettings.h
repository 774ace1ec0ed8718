// The backend's hot-key table as a fresh installation holds it: all eight actions.
#pragma once

#include <string>

namespace nuvlo::testing {

std::string defaultHotkeySettings();

} // namespace nuvlo::testing
