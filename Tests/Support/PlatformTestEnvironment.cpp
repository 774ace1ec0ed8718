#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {

namespace {

// The bundle of the build tree, so resources and the start script are the ones `make run` uses.
std::shared_ptr<platform::headless::HeadlessBundle> buildTreeBundle()
{
    return platform::headless::HeadlessBundle::forExecutable(std::filesystem::path(NUVLO_BUILD_DIR) /
                                                            "NuvloClient.app/Contents/MacOS/NuvloClient");
}

} // namespace

PlatformTestEnvironment::PlatformTestEnvironment()
    : platform_(std::make_unique<platform::headless::HeadlessPlatform>(buildTreeBundle()))
{
    platform::installEnvironment(platform_->environment());
}

PlatformTestEnvironment::~PlatformTestEnvironment()
{
    platform::resetEnvironment();
    // Work the platform posted runs before the platform goes; the runtime goes after it.
    runUntilIdle();
    platform_.reset();
}

} // namespace nuvlo::testing
