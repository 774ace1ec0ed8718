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

PlatformTestEnvironment::PlatformTestEnvironment(std::shared_ptr<platform::OutputStream> logEcho)
    : platform_(std::make_unique<platform::headless::HeadlessPlatform>(
          buildTreeBundle(),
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
    runUntilIdle();
    platform::resetEnvironment();
    // Work the platform posted runs before the platform goes; the runtime goes after it.
    runUntilIdle();
    platform_.reset();
}

} // namespace nuvlo::testing
