#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Logging/DesktopLogger.h"
#include "Support/Logging/DevLogger.h"
#include "Support/Logging/LogTimestampFormatter.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using platform::headless::HeadlessProcessInfo;

class LoggingTest : public testing::RuntimeTest {
protected:
    LoggingTest()
    {
        auto environment = std::make_shared<platform::PlatformEnvironment>();
        environment->fileSystem = std::make_shared<platform::headless::HeadlessFileSystem>();
        environment->processInfo = process;
        environment->userDefaults = defaults;
        platform::installEnvironment(environment);
    }

    ~LoggingTest() override
    {
        sink().closeLogFile();
        sink().setEnabled(false);
        platform::resetEnvironment();
    }

    static DesktopLogger& sink() { return DesktopLogger::shared(); }

    // Switches the sink on with a log file of the test's own.
    void enableWithFile()
    {
        ASSERT_TRUE(sink().openLogFile(logFile));
        sink().setEnabled(true);
    }

    std::string logContents() const
    {
        std::ifstream in(logFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string stamp() { return "[" + LogTimestampFormatter().format(env.clock().wallNow()) + "] "; }

    testing::TemporaryDirectory dir;
    std::filesystem::path logFile = dir / "desktop.log";
    std::shared_ptr<platform::headless::HeadlessUserDefaults> defaults =
        std::make_shared<platform::headless::HeadlessUserDefaults>(
            std::make_shared<platform::headless::HeadlessFileSystem>(), dir / "Preferences", "com.nuvlo.client");
    std::shared_ptr<HeadlessProcessInfo> process = HeadlessProcessInfo::forTesting({"NuvloClient"}, {});
};

TEST_F(LoggingTest, EntriesCarryTheLevelPrefixAndTheContext)
{
    std::vector<DevLogEntry> seen;
    auto tap = DevLogger::shared().tap([&seen](const DevLogEntry& entry) { seen.push_back(entry); });
    DevLogger::shared().error("boom", "websocket");
    DevLogger::shared().warning("slow");
    DevLogger::shared().info("ready", "StatusBarManager");
    std::vector<DevLogEntry> expected{
        {DevLogLevel::error, "[ERROR] boom", "websocket"},
        {DevLogLevel::warning, "[WARN] slow", std::nullopt},
        {DevLogLevel::info, "[INFO] ready", "StatusBarManager"},
    };
    EXPECT_EQ(seen, expected);

    tap.cancel();
    DevLogger::shared().info("after");
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(LoggingTest, AnEnabledSinkWritesTimestampedLinesWithTheContextTwiceOrGeneral)
{
    enableWithFile();
    DevLogger::shared().info("ready");
    DevLogger::shared().warning("slow", "websocket");
    DevLogger::shared().error("failed", "SetupAssistant");
    EXPECT_EQ(logContents(), "") << "entries are written by main-thread jobs";
    env.runUntilIdle();
    EXPECT_EQ(logContents(), stamp() + "[General]  [INFO] ready\n" + stamp() + "[websocket] [websocket] [WARN] slow\n"
                                 + stamp() + "[SetupAssistant] [SetupAssistant] [ERROR] failed\n");
    EXPECT_EQ(sink().logFileURL(), logFile);
}

TEST_F(LoggingTest, NotificationObjectsAreWrittenOnlyWhenTheyAreText)
{
    enableWithFile();
    sink().handleLogMessage({"Log", {}, "from a notification"});
    sink().handleLogMessage({"Log", {}, 42});
    sink().handleLogMessage({"Log", {}, nullptr});
    EXPECT_EQ(logContents(), stamp() + "from a notification\n");
}

TEST_F(LoggingTest, ALineThatIsNotUTF8IsDroppedWhole)
{
    enableWithFile();
    DevLogger::shared().info("bytes \xff\xfe", "ModelManagementUI");
    DevLogger::shared().info("after");
    env.runUntilIdle();
    EXPECT_EQ(logContents(), stamp() + "[General]  [INFO] after\n");
}

TEST_F(LoggingTest, NothingIsWrittenWhileTheSinkIsDisabledOrHasNoFile)
{
    std::vector<DevLogEntry> seen;
    auto tap = DevLogger::shared().tap([&seen](const DevLogEntry& entry) { seen.push_back(entry); });
    ASSERT_TRUE(sink().openLogFile(logFile));
    DevLogger::shared().info("disabled, with a file");
    env.runUntilIdle();
    sink().closeLogFile();
    sink().setEnabled(true);
    DevLogger::shared().info("enabled, without a file");
    env.runUntilIdle();
    EXPECT_EQ(logContents(), "");
    EXPECT_EQ(seen.size(), 2u) << "the tap sees entries whatever the sink does";
}

TEST_F(LoggingTest, TheEnabledTestIsMadeWhenTheJobRuns)
{
    enableWithFile();
    DevLogger::shared().info("made while enabled");
    sink().setEnabled(false);
    env.runUntilIdle();
    EXPECT_EQ(logContents(), "");
}

TEST_F(LoggingTest, EntriesFromOtherThreadsAreWrittenOnTheMainThread)
{
    enableWithFile();
    std::thread([] { DevLogger::shared().info("from a worker", "ModelManagementUI"); }).join();
    EXPECT_EQ(logContents(), "");
    env.runUntilIdle();
    EXPECT_EQ(logContents(), stamp() + "[ModelManagementUI] [ModelManagementUI] [INFO] from a worker\n");
}

TEST_F(LoggingTest, DebugPrintJoinsItemsToStandardOutputAndToTheSinkUnderDebug)
{
    debugPrint("a", 1);
    debugPrintItems({"x", "y"}, "-", "");
    EXPECT_EQ(process->capturedOutput()->text(), "a 1\nx-y");
    env.runUntilIdle();
    EXPECT_EQ(logContents(), "") << "the disabled sink drops the lines";

    enableWithFile();
    debugPrintItems({"x", "y"}, "-", "");
    env.runUntilIdle();
    EXPECT_EQ(logContents(), stamp() + "[Debug] [PRINT] x-y\n");
}

TEST_F(LoggingTest, TheTeardownClosesTheFileAndStoresTheSwitchOffInTheProfileDefaults)
{
    enableWithFile();
    defaults->standard()->set(DesktopLogger::enabledDefaultsKey, true);
    sink().closeLogFile();
    EXPECT_FALSE(sink().logFileURL());
    EXPECT_EQ(defaults->standard()->value(DesktopLogger::enabledDefaultsKey), boost::json::value(false));
    DevLogger::shared().info("after the teardown");
    env.runUntilIdle();
    EXPECT_EQ(logContents(), "");
}

TEST(LogTimestampFormatterTests, FormatsWithMillisecondsInTheGivenZone)
{
    using namespace std::chrono;
    // 2024-03-05 07:08:09.012 UTC
    runtime::WallTime time = sys_days(year(2024) / 3 / 5) + hours(7) + minutes(8) + seconds(9) + milliseconds(12);
    EXPECT_EQ(LogTimestampFormatter("UTC").format(time), "2024-03-05 07:08:09.012");
    EXPECT_EQ(LogTimestampFormatter("Asia/Kolkata").format(time), "2024-03-05 12:38:09.012");
}

TEST(DesktopLoggerTests, StartsDisabledWithoutAFile)
{
    EXPECT_FALSE(DesktopLogger::shared().isEnabled());
    EXPECT_FALSE(DesktopLogger::shared().logFileURL());
}

} // namespace
} // namespace nuvlo
