#include "Support/PlatformTestEnvironment.h"

#include "Support/TestBundle.h"

namespace nuvlo::testing {

PlatformTestEnvironment::PlatformTestEnvironment(std::shared_ptr<platform::OutputStream> logEcho)
    : platform_(std::make_unique<platform::headless::HeadlessPlatform>(
          testBundle(bundleFolder_.path()),
          platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home_.path().string()}}),
          std::move(logEcho)))
{
    platform::installEnvironment(platform_->environment());
}

PlatformTestEnvironment::~PlatformTestEnvironment()
{
    // A coroutine awaiting a modal run that is still open holds itself, and all it holds, for ever.
    for (const auto& alert : platform_->alerts->alerts())
        alert->abandonRun();
    resetPlatformEnvironment();
    // Work the platform posted runs before the platform goes; the runtime goes after it.
    runUntilIdle();
    platform_.reset();
}

} // namespace nuvlo::testing
