// The ports the running process uses. main() installs the headless platform; tests install a
// fresh one per test and reach into it to act as the user, the page and the operating system.
#pragma once

#include <memory>

namespace nuvlo::platform {

// Ports are added here as forward declarations and members, one line each.

struct PlatformEnvironment {
};

// The installed environment. Throws std::logic_error when none is installed.
PlatformEnvironment& environment();
bool hasEnvironment();
void installEnvironment(std::shared_ptr<PlatformEnvironment> environment);
void resetEnvironment();

} // namespace nuvlo::platform
