#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <boost/asio/post.hpp>

#include "Platform/Application.h"
#include "Platform/Menu.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::platform::headless {
namespace {

struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string> calls;
    bool allowTermination = true;

    void applicationDidFinishLaunching() override { calls.push_back("launched"); }
    void applicationDidBecomeActive() override { calls.push_back("active"); }
    bool applicationShouldTerminate() override
    {
        calls.push_back("should terminate");
        return allowTermination;
    }
    void applicationWillTerminate() override { calls.push_back("will terminate"); }
};

class ApplicationTests : public testing::PlatformTest {
protected:
    ApplicationTests() { platform.application->setDelegate(delegate); }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(ApplicationTests, SigtermAndSigintBecomeOneTerminateRequest)
{
    platform.application->launch();
    env.runUntilIdle();
    ASSERT_EQ(delegate->calls, std::vector<std::string>{"launched"});

    std::raise(SIGTERM);
    std::raise(SIGINT);
    ASSERT_TRUE(env.runUntil([&] { return platform.application->isTerminated(); }));
    env.runUntilIdle();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launched", "should terminate", "will terminate"}));
}

TEST_F(ApplicationTests, RefusedTerminationKeepsRunningAndTheNextSignalAsksAgain)
{
    delegate->allowTermination = false;
    platform.application->launch();
    std::raise(SIGINT);
    ASSERT_TRUE(env.runUntil([&] { return delegate->calls.size() == 2; }));
    EXPECT_FALSE(platform.application->isTerminated());

    delegate->allowTermination = true;
    std::raise(SIGTERM);
    ASSERT_TRUE(env.runUntil([&] { return platform.application->isTerminated(); }));
    EXPECT_EQ(delegate->calls.back(), "will terminate");
}

TEST_F(ApplicationTests, RunReturnsOnceSigintIsHandled)
{
    // Raised from inside the loop, so the listener is installed when the signal arrives.
    boost::asio::post(env.runtime().mainExecutor(), [] { std::raise(SIGINT); });
    platform.application->run();
    EXPECT_TRUE(platform.application->isTerminated());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"launched", "should terminate", "will terminate"}));
}

TEST_F(ApplicationTests, QuitMenuItemReachesTheTerminateRequest)
{
    auto& menus = *environment().menus;
    auto mainMenu = menus.makeMenu("Main");
    auto applicationMenu = menus.makeMenu("");
    applicationMenu->addItem({.title = "Quit Nuvlo", .actionName = "quitNuvlo",
                              .action = [] { environment().application->terminate(); }, .keyEquivalent = "q"});
    applicationMenu->addItem({.title = "Hide Nuvlo", .actionName = "hide:", .keyEquivalent = "h"});
    mainMenu->addItem({.title = "", .submenu = applicationMenu});
    environment().application->setMainMenu(mainMenu);

    auto& installed = static_cast<HeadlessMenu&>(*platform.application->mainMenu());
    installed.invokeItem("Hide Nuvlo");
    EXPECT_EQ(platform.menus->sentActions(), std::vector<std::string>{"hide:"});
    EXPECT_FALSE(platform.application->isTerminated());

    installed.invokeItem("Quit Nuvlo");
    EXPECT_TRUE(platform.application->isTerminated());
    EXPECT_THROW(installed.invokeItem("Quit"), std::out_of_range);
}

TEST_F(ApplicationTests, BecomingActiveCallsTheDelegateOncePerActivation)
{
    platform.application->becomeActive();
    platform.application->activate(true);
    platform.application->resignActive();
    platform.application->becomeActive();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"active", "active"}));
}

TEST_F(ApplicationTests, DockIconTakesOnlyFilesThatLoadAsImages)
{
    const auto folder = std::filesystem::path(::testing::TempDir()) / "dock-icon-test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "DockIcon.png", std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << "pixels";
    std::ofstream(folder / "Broken.png") << "not an image";

    EXPECT_FALSE(platform.application->setIconImage(folder / "Missing.png"));
    EXPECT_FALSE(platform.application->setIconImage(folder / "Broken.png"));
    EXPECT_TRUE(platform.application->iconImage().empty());
    EXPECT_TRUE(platform.application->setIconImage(folder / "DockIcon.png"));
    EXPECT_EQ(platform.application->iconImage(), folder / "DockIcon.png");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace nuvlo::platform::headless
