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
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string contents(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The client and the backend act on their own: wait in real time, with a bound.
bool eventually(const std::function<bool()>& done, std::chrono::seconds bound = 30s)
{
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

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
    ASSERT_TRUE(eventually([&] { return contents(log).find("✅ NUVLO Backend healthy.") != std::string::npos; }))
        << contents(log);

    ASSERT_EQ(::kill(pid_t(std::stoi(contents(pidFile))), SIGINT), 0);
    ASSERT_TRUE(eventually([&] { return !contents(statusFile).empty(); })) << contents(log);
    EXPECT_EQ(contents(statusFile), "0\n");
    // The stand-in's last answers: the termination's /health, then its /shutdown.
    EXPECT_TRUE(eventually([&] { return contents(backendLog).ends_with("stopped\n"); })) << contents(backendLog);
    const auto answers = contents(backendLog);
    const std::string last = "nuvlo-standin-backend: answered GET /health\nnuvlo-standin-backend: answered POST /shutdown\n"
                             "nuvlo-standin-backend: stopped\n";
    ASSERT_GE(answers.size(), last.size()) << answers;
    EXPECT_EQ(answers.substr(answers.size() - last.size()), last) << answers;
    EXPECT_EQ(contents(output).find("🎮 Diagnostic local key monitor set up - SHOULD DETECT ALL KEYSTROKES IN APP\n"), 0u);
    EXPECT_FALSE(fs::exists(portFile));
}

} // namespace
} // namespace nuvlo
