#include "Platform/Headless/ProcessEnd.h"

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

void endProcess(std::unique_ptr<HeadlessPlatform>& platform, runtime::Runtime& runtime)
{
    platform->application->setDelegate(nullptr);
    runtime.shutdownWorkers();
    resetEnvironment();
    platform.reset();
}

} // namespace nuvlo::platform::headless
