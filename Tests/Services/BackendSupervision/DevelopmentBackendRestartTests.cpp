#include <gtest/gtest.h>

#include <unistd.h>

#include "Platform/Headless/HeadlessProcessLauncher.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Services/BackendSupervision/DevelopmentBackendRestart.h"
#include "Support/MemoryPeak.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StartedTask.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

TEST(DevelopmentBackendRestartTests, SupervisorIdMustBeAProcessAboveOne)
{
    std::vector<std::int32_t> asked;
    const auto exists = [&](std::int32_t pid) { asked.push_back(pid); return true; };
    for (std::string value : {"1", "0", "-5", "abc", "", "  ", "42x", "99999999999", "++5"})
        EXPECT_FALSE(DevelopmentBackendRestart::supervisorIsRunning({{"NUVLO_DEV_SUPERVISOR_PID", value}}, exists)) << value;
    EXPECT_FALSE(DevelopmentBackendRestart::supervisorIsRunning({}, exists));
    EXPECT_TRUE(asked.empty());

    EXPECT_TRUE(DevelopmentBackendRestart::supervisorIsRunning({{"NUVLO_DEV_SUPERVISOR_PID", " 4242 \n"}}, exists));
    EXPECT_TRUE(DevelopmentBackendRestart::supervisorIsRunning({{"NUVLO_DEV_SUPERVISOR_PID", "+4243"}}, exists));
    EXPECT_EQ(asked, (std::vector<std::int32_t>{4242, 4243}));
    EXPECT_FALSE(DevelopmentBackendRestart::supervisorIsRunning({{"NUVLO_DEV_SUPERVISOR_PID", "4242"}},
                                                                [](std::int32_t) { return false; }));
}

TEST(DevelopmentBackendRestartTests, SignalZeroFindsLiveProcessesOnly)
{
    EXPECT_TRUE(DevelopmentBackendRestart::signalZeroTest(std::int32_t(::getpid())));
    EXPECT_FALSE(DevelopmentBackendRestart::signalZeroTest(std::int32_t(0x3ffffff0)));
}

class DevelopmentRestartScriptTests : public testing::RuntimeTest {
protected:
    std::string script(const std::string& body)
    {
        const auto path = folder.write("restart-" + std::to_string(++scripts) + ".sh", "#!/bin/bash\n" + body);
        std::filesystem::permissions(path, std::filesystem::perms(0755));
        return path.string();
    }
    std::pair<bool, std::vector<std::string>> restart(const std::string& path)
    {
        log->clear();
        testing::StartedTask<bool> task(DevelopmentBackendRestart::restart(processes, platform::SystemLogger(log, "t", "t"), path));
        for (int step = 0; step < 200 && !task.done(); ++step) {
            env.settle();
            if (!task.done())
                env.fastForwardBy(100ms);
        }
        std::vector<std::string> lines;
        for (const auto& entry : log->entries())
            lines.push_back(entry.message);
        return {task.value(), lines};
    }

    testing::TemporaryDirectory folder;
    int scripts = 0;
    platform::headless::HeadlessProcessLauncher processes;
    std::shared_ptr<platform::headless::HeadlessSystemLog> log = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr);
};

// What the script writes on both streams together is logged as its first 64 KiB, said to be cut.
TEST_F(DevelopmentRestartScriptTests, AFloodingScriptLogsTheStartOfItsOutput)
{
    const auto path = script("head -c 134217728 /dev/zero | tr '\\0' o\nhead -c 134217728 /dev/zero | tr '\\0' e >&2\n");
    std::pair<bool, std::vector<std::string>> ran;
    const auto peak = testing::peakMiBDuring([&] { ran = restart(path); });
    // Twice the 64 KiB kept of each stream, and what a first run sets up (the threads' allocators, a
    // sanitizer's own): far below the 128 MiB a stream writes.
    EXPECT_LE(peak.held, 64) << "MiB held at the peak";
    using Lines = std::vector<std::string>;
    EXPECT_EQ(ran, std::pair(true, Lines{"📜 NUVLO development backend restart: " + std::string(65536, 'o') +
                                             " … (cut after 65536 bytes)",
                                         "🏁 NUVLO: Development backend restart script exited with status 0"}));
}

TEST_F(DevelopmentRestartScriptTests, RunsTheScriptWithRestartAndJudgesItsStatus)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(restart(script("echo \"$1\"; echo oops >&2; exit 0\n")),
              std::pair(true, Lines{"📜 NUVLO development backend restart: restart\noops\n",
                                    "🏁 NUVLO: Development backend restart script exited with status 0"}));
    EXPECT_EQ(restart(script("exit 3\n")),
              std::pair(false, Lines{"🏁 NUVLO: Development backend restart script exited with status 3"}));
    // Output that is not UTF-8 is not logged.
    EXPECT_EQ(restart(script("printf '\\xff\\xfe'\n")),
              std::pair(true, Lines{"🏁 NUVLO: Development backend restart script exited with status 0"}));
    const auto [ran, lines] = restart((folder / "missing.sh").string());
    EXPECT_FALSE(ran);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("❌ NUVLO: Could not run the development backend restart script " + (folder / "missing.sh").string() + ": ", 0), 0u);
}

TEST(BackendLaunchPlanTests, StartsOrSupervisesByProfileOptionAndScript)
{
    using Plan = BackendLaunch::Plan;
    const auto executable = [](const std::string& path) { return path == "/dev/restart.sh"; };
    const std::vector<std::string> plain = {"NuvloClient"};
    const std::vector<std::string> noStart = {"NuvloClient", "--no-backend-startup"};
    struct Case {
        bool validation;
        std::vector<std::string> arguments;
        std::optional<std::string> script;
        Plan expected;
    };
    const std::vector<Case> cases = {
        {false, plain, std::nullopt, {true, std::nullopt}},
        {false, plain, "/dev/restart.sh", {true, std::nullopt}},
        {false, {"NuvloClient", "--no-backend-startup=1"}, std::nullopt, {true, std::nullopt}},
        {false, noStart, " /dev/restart.sh\n", {false, "/dev/restart.sh"}},
        {false, noStart, "dev/restart.sh", {false, std::nullopt}},
        {false, noStart, "/dev/other.sh", {false, std::nullopt}},
        {false, noStart, std::nullopt, {false, std::nullopt}},
        {true, plain, std::nullopt, {false, std::nullopt}},
        {true, noStart, "/dev/restart.sh", {false, std::nullopt}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackendLaunch::plan(c.validation, c.arguments, c.script, executable), c.expected)
            << c.validation << " " << c.arguments.back() << " " << c.script.value_or("-");
}

} // namespace
} // namespace nuvlo
