#include "Platform/PlatformEnvironment.h"

#include <atomic>
#include <stdexcept>

namespace nuvlo::platform {

namespace {
std::shared_ptr<PlatformEnvironment> installed;
}

PlatformEnvironment& environment()
{
    auto current = std::atomic_load(&installed);
    if (!current)
        throw std::logic_error("no platform environment installed");
    return *current;
}

bool hasEnvironment() { return std::atomic_load(&installed) != nullptr; }

void installEnvironment(std::shared_ptr<PlatformEnvironment> environment)
{
    std::atomic_store(&installed, std::move(environment));
}

void resetEnvironment() { std::atomic_store(&installed, std::shared_ptr<PlatformEnvironment>()); }

} // namespace nuvlo::platform
