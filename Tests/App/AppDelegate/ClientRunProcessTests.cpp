// The path `make run` takes: the real client with no options and HOME of its own starts the
// stand-in through the bundle's start script; Ctrl-C asks the backend for /health, then for
// /shutdown, and the client exits with status 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "Support/ChildProcessGroup.h"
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
    const auto client = fs::path(NUVLO_BUILD_DIR) / "NuvloClient.app/Contents/MacOS/NuvloClient";
    const auto output = home / "client.out";
    const auto log = home / "client.log";
    const auto pidFile = home / "client.pid";
    const auto statusFile = home / "client.status";
    const auto portFile = home / "Library/Application Support/com.nuvlo.client/server_port";
    const auto backendLog = home / "Library/Application Support/com.nuvlo.client/backend.log";
    testing::ChildProcessGroup group(
        {"/bin/bash", "-c", R"("$1" >"$2" 2>"$3" & echo $! >"$4"; wait $!; echo $? >"$5")", "wrapper", client.string(),
         output.string(), log.string(), pidFile.string(), statusFile.string()},
        {{"HOME", home.path().string()}, {"NUVLO_STANDIN_REQUEST_LOG", "1"}});
    ASSERT_TRUE(eventually([&] { return fileContents(log).find("✅ NUVLO Backend healthy.") != std::string::npos; }))
        << fileContents(log);

    const auto pid = pid_t(std::stoi(fileContents(pidFile)));
    ASSERT_TRUE(eventually([&] { return testing::waitsInEventLoop(pid); })) << "the main loop did not start";
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_TRUE(eventually([&] { return !fileContents(statusFile).empty(); })) << fileContents(log);
    EXPECT_EQ(fileContents(statusFile), "0\n");
    // The stand-in's last answers: the termination's /health, then its /shutdown.
    EXPECT_TRUE(eventually([&] { return fileContents(backendLog).ends_with("stopped\n"); })) << fileContents(backendLog);
    const auto answers = fileContents(backendLog);
    const std::string last = "nuvlo-standin-backend: answered GET /health\nnuvlo-standin-backend: answered POST /shutdown\n"
                             "nuvlo-standin-backend: stopped\n";
    ASSERT_GE(answers.size(), last.size()) << answers;
    EXPECT_EQ(answers.substr(answers.size() - last.size()), last) << answers;
    EXPECT_EQ(fileContents(output).find("🎮 Diagnostic local key monitor set up - SHOULD DETECT ALL KEYSTROKES IN APP\n"), 0u);
    EXPECT_FALSE(fs::exists(portFile));
}

} // namespace
} // namespace nuvlo
