#include <gtest/gtest.h>

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/BackendSupervision/BackendReadinessWait.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class BackendReadinessWaitTests : public testing::RuntimeTest {
protected:
    void writePortFile(std::string_view text, fs::perms mode = fs::perms(0644))
    {
        std::ofstream(portFile, std::ios::trunc) << text;
        fs::permissions(portFile, mode);
    }
    void startWait()
    {
        scope.spawn("wait", [](BackendReadinessWait* wait, fs::path folder, bool* done) -> boost::asio::awaitable<void> {
            co_await wait->waitForBackendReady(folder);
            *done = true;
        }(&wait, support.path(), &done));
        env.runUntilIdle();
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> messages;
        for (const auto& entry : log->entries())
            messages.push_back(entry.message);
        return messages;
    }
    runtime::Duration sinceStart() const { return const_cast<testing::RuntimeTestEnvironment&>(env).clock().now() - start; }

    testing::TemporaryDirectory support;
    fs::path portFile = support.path() / "server_port";
    std::shared_ptr<platform::headless::HeadlessSystemLog> log = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr);
    std::vector<std::pair<std::int64_t, runtime::Duration>> healthAttempts;
    int healthyFromAttempt = 1;
    runtime::TimePoint start = env.clock().now();
    BackendReadinessWait wait{std::make_shared<platform::headless::HeadlessFileSystem>(), std::uint32_t(::getuid()),
                              platform::SystemLogger(log, "test", "backend"),
                              [this](std::int64_t port) -> boost::asio::awaitable<bool> {
                                  healthAttempts.emplace_back(port, sinceStart());
                                  co_return int(healthAttempts.size()) >= healthyFromAttempt;
                              }};
    runtime::TaskScope scope{"test"};
    bool done = false;
};

TEST_F(BackendReadinessWaitTests, PortFileShowingUpInTheLastCheckIsTaken)
{
    startWait();
    env.fastForwardBy(44s);
    writePortFile(" +8765 \n");
    env.fastForwardBy(500ms);
    ASSERT_TRUE(done);
    ASSERT_EQ(healthAttempts.size(), 1u);
    EXPECT_EQ(healthAttempts[0], std::make_pair(std::int64_t(8765), runtime::Duration(44500ms)));
    const auto path = portFile.string();
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "⏳ NUVLO: waitForBackendReady checking for port file at: " + support.path().string() + "/server_port",
                           "Found backend port file after 44.5 seconds: port 8765 at " + path,
                           "Port file found (port 8765), now polling health at localhost:8765",
                           "✅ NUVLO Backend healthy.",
                       }));
}

TEST_F(BackendReadinessWaitTests, GivesUpAfterFortyFiveSecondsWithoutAUsablePortFile)
{
    startWait();
    writePortFile("87a5");
    env.fastForwardBy(10s);
    writePortFile("8765", fs::perms(0664)); // others may write it: not trusted
    env.fastForwardBy(10s);
    writePortFile("8765", fs::perms(0600));
    ASSERT_EQ(::chown(portFile.c_str(), 65534, 65534), 0);
    env.fastForwardBy(24500ms);
    EXPECT_FALSE(done);
    env.fastForwardBy(500ms);
    EXPECT_TRUE(done);
    EXPECT_TRUE(healthAttempts.empty());
    EXPECT_EQ(lines().back(), "Backend failed to write port file to " + portFile.string() + " within 45 seconds");
}

TEST_F(BackendReadinessWaitTests, PollsHealthOnTheGrowingScheduleOfTheFoundPort)
{
    writePortFile("8765\n");
    healthyFromAttempt = 1000;
    startWait();
    writePortFile("9999\n"); // read once only
    env.fastForwardBy(200s);
    ASSERT_TRUE(done);
    ASSERT_EQ(healthAttempts.size(), 90u);
    const std::vector<runtime::Duration> firstTimes = {0ms, 200ms, 600ms, 1200ms, 2000ms, 3000ms, 4000ms};
    for (std::size_t i = 0; i < firstTimes.size(); ++i)
        EXPECT_EQ(healthAttempts[i].second, firstTimes[i]) << i;
    EXPECT_EQ(healthAttempts.back(), std::make_pair(std::int64_t(8765), runtime::Duration(87s)));
    EXPECT_EQ(sinceStart(), 200s);
    EXPECT_EQ(lines().back(), "❌ NUVLO Backend failed to become healthy within 45 seconds on port 8765");
}

TEST_F(BackendReadinessWaitTests, UnreadablePortFileIsLoggedAndCheckedAgain)
{
    writePortFile("8765");
    auto fileSystem = std::make_shared<platform::headless::HeadlessFileSystem>();
    fileSystem->injectFault(portFile, platform::headless::FileOperation::read);
    BackendReadinessWait faulty(fileSystem, std::uint32_t(::getuid()), platform::SystemLogger(log, "test", "backend"),
                                [](std::int64_t) -> boost::asio::awaitable<bool> { co_return true; });
    EXPECT_EQ(faulty.readPortFile(portFile), std::nullopt);
    EXPECT_EQ(lines().back().rfind("Port file exists at " + portFile.string() + " but couldn't read it: ", 0), 0u);
    fileSystem->removeFaults();
    EXPECT_EQ(faulty.readPortFile(portFile), 8765);
}

TEST_F(BackendReadinessWaitTests, AFIFOInPlaceOfThePortFileIsSkippedAndTheFoundPortHandedOnFirst)
{
    ASSERT_EQ(::mkfifo(portFile.c_str(), 0600), 0);
    auto events = std::make_shared<std::vector<std::string>>();
    BackendReadinessWait handing(
        std::make_shared<platform::headless::HeadlessFileSystem>(), std::uint32_t(::getuid()),
        platform::SystemLogger(log, "test", "backend"),
        [events](std::int64_t port) -> boost::asio::awaitable<bool> {
            events->push_back("health " + std::to_string(port));
            co_return true;
        },
        [events](std::int64_t port) { events->push_back("found " + std::to_string(port)); });
    bool finished = false;
    scope.spawn("wait", [](BackendReadinessWait* wait, fs::path folder, bool* finished) -> boost::asio::awaitable<void> {
        co_await wait->waitForBackendReady(folder);
        *finished = true;
    }(&handing, support.path(), &finished));
    env.runUntilIdle();
    EXPECT_EQ(lines().back(), "Port file exists at " + portFile.string() + " but couldn't read it: cannot read \""
                                  + portFile.string() + "\": not a regular file (a FIFO)");
    fs::remove(portFile);
    writePortFile("8765\n");
    env.fastForwardBy(500ms);
    EXPECT_TRUE(finished);
    EXPECT_EQ(*events, (std::vector<std::string>{"found 8765", "health 8765"}));
}

} // namespace
} // namespace nuvlo
