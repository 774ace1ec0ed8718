#include <csignal>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/ProcessEnd.h"
#include "Platform/JSON/PeerValueText.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/LogRedactor.h"

namespace {

using namespace nuvlo;

std::unique_ptr<platform::headless::HeadlessPlatform> makeHeadlessPlatform(int argc, char** argv)
{
    return std::make_unique<platform::headless::HeadlessPlatform>(
        platform::headless::HeadlessBundle::forExecutable(std::filesystem::read_symlink("/proc/self/exe")),
        platform::headless::HeadlessProcessInfo::current(argc, argv),
        std::make_shared<platform::headless::DescriptorOutputStream>(STDERR_FILENO),
        platform::headless::HeadlessSystemLog::applicationCapacity);
}

} // namespace

int main(int argc, char** argv)
{
    // A closed standard output or error, or a child's closed pipe, must not end the client (and
    // leave its backend running): such writes fail quietly instead. Started processes get the
    // default back.
    std::signal(SIGPIPE, SIG_IGN);
    // Before anything decodes: a failure that quotes a peer's value quotes it redacted.
    json::installPeerValueRedactor(&LogRedactor::text);
    auto headless = makeHeadlessPlatform(argc, argv);
    platform::installEnvironment(headless->environment());

    auto bootstrap = NuvloRuntimeProfile::bootstrap(headless->processInfo->arguments());
    if (!bootstrap.isSuccess()) {
        headless->processInfo->standardError().write(bootstrap.failureMessage() + "\n");
        return 64;
    }
    NuvloRuntimeProfile::setCurrent(bootstrap.profile());

    runtime::Runtime runtime(std::make_shared<runtime::SystemClock>());
    runtime.install();
    headless->application->setDelegate(std::make_shared<AppDelegate>());
    // Runs until SIGINT or SIGTERM.
    headless->application->run();
    platform::headless::endProcess(headless, runtime);
    return 0;
}
