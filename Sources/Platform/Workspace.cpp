#include "Platform/Workspace.h"

#include <algorithm>

namespace nuvlo::platform {

bool RunningApplication::isSameApplication(const RunningApplication& other) const
{
    return processIdentifier == other.processIdentifier && bundleIdentifier == other.bundleIdentifier;
}

std::optional<RunningApplication> Workspace::runningInstance(const RunningApplication& application) const
{
    const auto running = runningApplications();
    const auto found = std::ranges::find_if(running, [&application](const RunningApplication& listed) {
        return listed.isSameApplication(application) && !listed.isTerminated;
    });
    return found == running.end() ? std::nullopt : std::optional(*found);
}

bool Workspace::isFrontmost(const RunningApplication& application) const
{
    const auto frontmost = frontmostApplication();
    return frontmost && frontmost->isSameApplication(application);
}

} // namespace nuvlo::platform
