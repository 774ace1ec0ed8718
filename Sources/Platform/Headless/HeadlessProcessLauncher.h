// Real child processes: posix_spawn with an argument vector (no shell), a process group per
// child, pipes and exit watching on the network I/O thread.
#pragma once

#include "Platform/Process.h"

namespace nuvlo::platform::headless {

class HeadlessProcessLauncher final : public ProcessLauncher {
public:
    std::shared_ptr<ChildProcess> spawn(const ProcessRequest& request) override;
    bool processExists(int processIdentifier) const override;
};

} // namespace nuvlo::platform::headless
