#include <gtest/gtest.h>

#include <fstream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <csignal>
#include <unistd.h>

#include "Platform/Headless/HeadlessBundle.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessProcessLauncher.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Services/BackendSupervision/BackendProcessStarter.h"
#include "Support/MemoryPeak.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class BackendProcessStarterTests : public testing::RuntimeTest {
protected:
    // A bundle whose path holds blanks, quotes and a dollar sign, with the given start script.
    void makeBundle(const std::string& script)
    {
        resources = root.path() / "My \"Nuvlo\" $HOME.app/Contents/Resources";
        const auto path = root.write(fs::relative(resources / "backend/start_backend.sh", root.path()), script);
        fs::permissions(path, fs::perms(0755));
        bundle = std::make_shared<platform::headless::HeadlessBundle>(resources.parent_path().parent_path(), resources,
                                                                     boost::json::object{{"CFBundleIdentifier", "com.nuvlo.client"}});
    }
    std::vector<std::string> run()
    {
        auto fileSystem = std::make_shared<platform::headless::HeadlessFileSystem>();
        platform::SystemLogger logger(log, "test", "backend");
        auto readiness = std::make_shared<BackendReadinessWait>(
            fileSystem, std::uint32_t(::getuid()), logger, [this](std::int64_t port) -> boost::asio::awaitable<bool> {
                healthPorts.push_back(port);
                co_return true;
            });
        BackendProcessStarter starter({fileSystem, bundle, std::make_shared<platform::headless::HeadlessProcessLauncher>(),
                                       root.path() / "Library/Application Support", logger},
                                      readiness);
        auto done = std::make_shared<bool>(false);
        boost::asio::co_spawn(env.runtime().mainExecutor(),
                              [](BackendProcessStarter& starter, std::shared_ptr<bool> done) -> boost::asio::awaitable<void> {
                                  co_await starter.startBackendProcess();
                                  *done = true;
                              }(starter, done),
                              boost::asio::detached);
        // The script's exit and output are real; the 2 s grace and the port-file pauses are virtual.
        for (int step = 0; step < 400 && !*done; ++step) {
            env.settle();
            if (!*done)
                env.fastForwardBy(100ms);
        }
        EXPECT_TRUE(*done);
        std::vector<std::string> lines;
        for (const auto& entry : log->entries())
            lines.push_back(entry.message);
        return lines;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    testing::TemporaryDirectory root;
    fs::path resources;
    std::shared_ptr<platform::headless::HeadlessBundle> bundle;
    std::shared_ptr<platform::headless::HeadlessSystemLog> log = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr);
    std::vector<std::int64_t> healthPorts;
};

TEST_F(BackendProcessStarterTests, RunsTheScriptWithItsTwoArgumentsThenWaitsForReadiness)
{
    // The "backend" keeps the script's output streams open long after the script exited.
    makeBundle("#!/bin/bash\n"
               "printf '%s|' \"$@\" > \"$1/args\"\n"
               "echo 8765 > \"$1/server_port\"\n"
               "echo started\n"
               "echo warning >&2\n"
               "sleep 30 &\n"
               "echo $! > \"$1/backend.pid\"\n"
               "exit 0\n");
    const auto lines = run();
    const auto support = root.path() / "Library/Application Support/com.nuvlo.client";
    std::ifstream pidFile(support / "backend.pid");
    int backendPid = 0;
    if (pidFile >> backendPid && backendPid > 1)
        ::kill(backendPid, SIGKILL); // the test ends what it started
    std::ifstream argsFile(support / "args");
    std::string args((std::istreambuf_iterator<char>(argsFile)), {});
    EXPECT_EQ(args, support.string() + "|" + resources.string() + "|");
    EXPECT_EQ(healthPorts, std::vector<std::int64_t>{8765});
    EXPECT_TRUE(has(lines, "📜 NUVLO Backend STDOUT: started\n"));
    EXPECT_TRUE(has(lines, "‼️ NUVLO Backend STDERR: warning\n"));
    EXPECT_TRUE(has(lines, "🏁 NUVLO: Backend script process exited with status: 0"));
    EXPECT_TRUE(has(lines, "✅ NUVLO Backend healthy."));
    EXPECT_TRUE(has(lines, "✅ NUVLO: Ensured writable Application Support directory exists at: " + support.string()));
}

TEST_F(BackendProcessStarterTests, FailedScriptIsNotWaitedFor)
{
    // Output that is not UTF-8 counts as empty.
    makeBundle("#!/bin/bash\nprintf '\\xff\\xfe'\nprintf '\\xc3' >&2\nexit 2\n");
    const auto lines = run();
    EXPECT_TRUE(has(lines, "💨 NUVLO Backend STDOUT: (empty)"));
    EXPECT_TRUE(has(lines, "👍 NUVLO Backend STDERR: (empty)"));
    EXPECT_TRUE(has(lines, "🏁 NUVLO: Backend script process exited with status: 2"));
    EXPECT_EQ(lines.back(), "💔 NUVLO: Backend script failed (exit code 2), not attempting to wait for readiness.");
    EXPECT_TRUE(healthPorts.empty());
}

// A script (or a backend it started) flooding both streams: each log line keeps the start of its
// stream, 64 KiB, without splitting a character, and says it was cut; the rest never reaches memory.
TEST_F(BackendProcessStarterTests, AFloodingScriptsLogLinesKeepTheStartOfEachStream)
{
    makeBundle("#!/bin/bash\n"
               "head -c 134217728 /dev/zero | tr '\\0' o\n"
               "yes '€' | tr -d '\\n' | head -c 134217728 >&2\n"
               "exit 2\n");
    std::vector<std::string> lines;
    const auto peak = testing::peakMiBDuring([&] { lines = run(); });
    // Twice the 64 KiB kept of each stream, and what a first run sets up (the threads' allocators, a
    // sanitizer's own): far below the 128 MiB a stream writes.
    EXPECT_LE(peak.held, 64) << "MiB held at the peak";
    const std::string cut = " … (cut after 65536 bytes)";
    EXPECT_TRUE(has(lines, "📜 NUVLO Backend STDOUT: " + std::string(65536, 'o') + cut));
    std::string euros;
    for (int i = 0; i < 65536 / 3; ++i)
        euros += "€";
    EXPECT_TRUE(has(lines, "‼️ NUVLO Backend STDERR: " + euros + cut));
    EXPECT_EQ(lines.back(), "💔 NUVLO: Backend script failed (exit code 2), not attempting to wait for readiness.");
}

TEST_F(BackendProcessStarterTests, MissingScriptEndsTheStart)
{
    makeBundle("");
    fs::remove(resources / "backend/start_backend.sh");
    const auto lines = run();
    EXPECT_EQ(lines.back(), "❌ NUVLO: Backend script NOT FOUND at derived fullScriptPathInBundle: " +
                                (resources / "backend/start_backend.sh").string());
}

} // namespace
} // namespace nuvlo
