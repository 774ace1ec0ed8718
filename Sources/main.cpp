#include <csignal>
#include <memory>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"

namespace {

using namespace nuvlo::platform;

std::shared_ptr<PlatformEnvironment> makeHeadlessEnvironment(int argc, char** argv)
{
    auto environment = std::make_shared<PlatformEnvironment>();
    auto fileSystem = std::make_shared<headless::HeadlessFileSystem>();
    environment->fileSystem = fileSystem;
    environment->processInfo = headless::HeadlessProcessInfo::current(argc, argv);
    environment->userDefaults = std::make_shared<headless::HeadlessUserDefaults>(
        fileSystem, environment->processInfo->homeDirectory() / "Library/Preferences", "com.nuvlo.client");
    environment->systemLog = std::make_shared<headless::HeadlessSystemLog>(
        std::make_shared<headless::DescriptorOutputStream>(STDERR_FILENO));
    return environment;
}

} // namespace

int main(int argc, char** argv)
{
    installEnvironment(makeHeadlessEnvironment(argc, argv));
    auto& process = *environment().processInfo;
    auto bootstrap = nuvlo::NuvloRuntimeProfile::bootstrap(process.arguments());
    if (!bootstrap.isSuccess()) {
        process.standardError().write(bootstrap.failureMessage() + "\n");
        return 64;
    }
    nuvlo::NuvloRuntimeProfile::setCurrent(bootstrap.profile());

    nuvlo::runtime::Runtime runtime(std::make_shared<nuvlo::runtime::SystemClock>());
    runtime.install();
    auto& context = runtime.mainContext();
    boost::asio::signal_set signals(context, SIGINT, SIGTERM);
    signals.async_wait([&context](auto, int) { context.stop(); });
    context.run();
    return 0;
}
