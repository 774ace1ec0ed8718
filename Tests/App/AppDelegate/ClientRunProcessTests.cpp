// The path `make run` takes: the real client with no options and HOME of its own starts the
// stand-in through the bundle's start script; its first run logs no error; Ctrl-C asks the
// backend for /health, then for /shutdown, and the client exits with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "Support/ClientRun.h"
#include "Support/ProcessWaiting.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::fileContents;
namespace fs = std::filesystem;

TEST(ClientRunProcessTests, CtrlCAsksForHealthThenShutdownAndExitsWithZero)
{
    testing::TemporaryDirectory home;
    // The termination's bound is the test's: on a loaded machine 2 s may pass before /shutdown.
    testing::ClientRun run(home, {{"NUVLO_STANDIN_REQUEST_LOG", "1"}, {"NUVLO_TEST_TERMINATION_BOUND_SECONDS", "60"}});
    ASSERT_TRUE(eventually([&] { return run.log().find("✅ NUVLO Backend healthy.") != std::string::npos; })) << run.log();

    const auto pid = run.pid();
    ASSERT_TRUE(eventually([&] { return testing::waitsInEventLoop(pid); })) << "the main loop did not start";
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_TRUE(eventually([&] { return !run.status().empty(); })) << run.log();
    EXPECT_EQ(run.status(), "0\n");
    // The stand-in's last answers: the termination's /health, then its /shutdown.
    EXPECT_TRUE(eventually([&] { return fileContents(run.backendLog()).ends_with("stopped\n"); })) << fileContents(run.backendLog());
    const auto answers = fileContents(run.backendLog());
    const std::string last = "nuvlo-standin-backend: answered GET /health\nnuvlo-standin-backend: answered POST /shutdown\n"
                             "nuvlo-standin-backend: stopped\n";
    ASSERT_GE(answers.size(), last.size()) << answers;
    EXPECT_EQ(answers.substr(answers.size() - last.size()), last) << answers;
    EXPECT_EQ(run.output().find("🎮 Diagnostic local key monitor set up - SHOULD DETECT ALL KEYSTROKES IN APP\n"), 0u);
    EXPECT_FALSE(fs::exists(run.portFile()));
}

// The lines at error level or above, and those marked as failures.
std::vector<std::string> errorLines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("error [") || line.starts_with("fault [") || line.find("[ERROR]") != std::string::npos
            || line.find("❌") != std::string::npos)
            found.push_back(line);
    return found;
}

// A newcomer's first run: the stand-in answers what the launch and the status item read, so the
// first 10 s log no error line. A run that logs one ends at once.
TEST(ClientRunProcessTests, AFirstRunLogsNoErrorInItsFirstTenSeconds)
{
    testing::TemporaryDirectory home;
    std::string log;
    std::string output;
    {
        testing::ClientRun run(home);
        eventually([&] { return !errorLines(run.log() + run.output()).empty(); }, 10s);
        log = run.log();
        output = run.output();
        const auto pid = run.pid();
        ASSERT_TRUE(eventually([&] { return testing::waitsInEventLoop(pid); })) << "the main loop did not start";
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        EXPECT_TRUE(eventually([&] { return !run.status().empty(); })) << run.log();
        EXPECT_TRUE(eventually([&] { return !fs::exists(run.portFile()); })) << "the stand-in is still running";
    }
    EXPECT_NE(log.find("✅ NUVLO Backend healthy."), std::string::npos) << log;
    EXPECT_EQ(errorLines(log + output), std::vector<std::string>{}) << log;
}

} // namespace
} // namespace nuvlo
