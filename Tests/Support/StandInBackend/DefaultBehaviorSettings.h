// The backend's behaviour settings as a fresh installation holds them.
#pragma once

#include <string>

namespace nuvlo::testing {

std::string defaultBehaviorSettings();

} // namespace nuvlo::testing
