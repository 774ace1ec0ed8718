#include <filesystem>
#include <memory>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Runtime/Runtime.h"

int main()
{
    using namespace nuvlo;
    runtime::Runtime runtime(std::make_shared<runtime::SystemClock>());
    runtime.install();
    {
        platform::headless::HeadlessPlatform headless(
            platform::headless::HeadlessBundle::forExecutable(std::filesystem::read_symlink("/proc/self/exe")));
        platform::installEnvironment(headless.environment());
        // Runs until SIGINT or SIGTERM.
        headless.application->run();
        platform::resetEnvironment();
    }
    runtime.shutdownWorkers();
    return 0;
}
