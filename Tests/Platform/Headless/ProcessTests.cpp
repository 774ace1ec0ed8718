#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Process.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/TemporaryDirectory.h"
#include "TaskResult.h"

namespace nuvlo::platform::headless {
namespace {

using namespace std::chrono_literals;
using testing::startTask;

// Alive and not a zombie waiting for a parent that never reaps it.
bool isAlive(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return stat >> pidText >> name >> state && state != "Z";
}

// More than any of these children writes.
constexpr OutputLimits everything{.standardOutput = 1 << 24, .standardError = 1 << 24};

ProcessRequest shell(std::string script)
{
    return {.executable = "/bin/sh", .arguments = {"-c", std::move(script)}, .endGroupWhenReleased = true};
}

class ProcessTests : public testing::PlatformTest {
protected:
    std::shared_ptr<ChildProcess> spawn(const ProcessRequest& request) { return environment().processes->spawn(request); }

    ProcessOutput collect(const std::shared_ptr<ChildProcess>& child, OutputLimits limits = everything)
    {
        auto output = startTask(scope, child->collectOutput(5s, limits));
        EXPECT_TRUE(env.runUntil([&] { return output->done(); }));
        if (output->error)
            std::rethrow_exception(output->error);
        return output->value.value_or(ProcessOutput{});
    }

    ExitStatus exit(const std::shared_ptr<ChildProcess>& child)
    {
        auto status = startTask(scope, child->waitForExit());
        EXPECT_TRUE(env.runUntil([&] { return status->done(); }));
        return status->value.value_or(ExitStatus{true, -1});
    }

    runtime::TaskScope scope{"test"};
};

TEST_F(ProcessTests, ArgumentsReachTheChildUnchangedWithoutAShell)
{
    auto child = spawn({.executable = "/usr/bin/printf",
                        .arguments = {"%s|\\n", "with blank", "\"quoted\"", "$HOME", "; rm -rf x", ""}});
    EXPECT_EQ(collect(child).standardOutput, "with blank|\n\"quoted\"|\n$HOME|\n; rm -rf x|\n|\n");
    EXPECT_EQ(exit(child), (ExitStatus{false, 0}));
}

TEST_F(ProcessTests, BothPipesAreDrainedConcurrently)
{
    // Each stream alone overfills a pipe, so reading one after the other would deadlock.
    auto child = spawn(shell("head -c 300000 /dev/zero | tr '\\0' o; head -c 300000 /dev/zero | tr '\\0' e >&2;"
                             "head -c 300000 /dev/zero | tr '\\0' o"));
    auto output = collect(child);
    EXPECT_EQ(output.standardOutput, std::string(600000, 'o'));
    EXPECT_EQ(output.standardError, std::string(300000, 'e'));
    EXPECT_FALSE(output.stoppedAfterExit);
}

TEST_F(ProcessTests, ExitStatusEnvironmentWorkingDirectoryAndMergedError)
{
    auto request = shell("echo \"$ONLY\" \"${HOME:-unset}\"; pwd; echo oops >&2; exit 3");
    request.environment = std::map<std::string, std::string>{{"ONLY", "this"}};
    request.workingDirectory = "/tmp";
    request.mergeStandardError = true;
    auto child = spawn(request);
    auto output = collect(child);
    EXPECT_EQ(output.standardOutput, "this unset\n/tmp\noops\n");
    EXPECT_EQ(output.standardError, "");
    EXPECT_EQ(exit(child), (ExitStatus{false, 3}));
    EXPECT_EQ(child->exitStatus(), (ExitStatus{false, 3}));
    EXPECT_FALSE(exit(child).succeeded());
}

TEST_F(ProcessTests, AChildHasOnlyItsStandardDescriptorsAndNothingToRead)
{
    // A descriptor without close-on-exec, as a library might leave one.
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    auto child = spawn(shell("ls /proc/$$/fd; readlink /proc/$$/fd/0"));
    const auto output = collect(child);
    ::close(leaked);
    EXPECT_EQ(output.standardOutput, "0\n1\n2\n/dev/null\n");
}

// The start of each stream is kept; the rest is read and dropped, so the child writes on and exits.
TEST_F(ProcessTests, EachStreamKeepsItsStartWithinItsLimitAndTheChildNeverWaits)
{
    const struct {
        const char* script;
        OutputLimits limits;
        std::string out;
        bool outCut;
        std::string err;
        bool errCut;
    } cases[] = {
        {"head -c 3000000 /dev/zero | tr '\\0' o; head -c 3000000 /dev/zero | tr '\\0' e >&2; exit 4",
         {1000, 10}, std::string(1000, 'o'), true, std::string(10, 'e'), true},
        {"printf 12345; printf abc >&2; exit 4", {5, 3}, "12345", false, "abc", false},
        {"printf 123456; printf abcd >&2; exit 4", {5, 3}, "12345", true, "abc", true},
        {"printf 1; exit 4", {0, 0}, "", true, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto child = spawn(shell(c.script));
        const auto output = collect(child, c.limits);
        EXPECT_EQ(output.standardOutput, c.out);
        EXPECT_EQ(output.standardOutputCut, c.outCut);
        EXPECT_EQ(output.standardError, c.err);
        EXPECT_EQ(output.standardErrorCut, c.errCut);
        EXPECT_FALSE(output.stoppedAfterExit);
        EXPECT_EQ(exit(child), (ExitStatus{false, 4}));
    }
}

TEST_F(ProcessTests, OutputNothingReadsGoesToTheNullDevice)
{
    auto request = shell("output=$(readlink /proc/$$/fd/1); echo \"$output\" >&2; echo dropped");
    request.discardStandardOutput = true;
    auto child = spawn(request);
    const auto output = collect(child);
    EXPECT_EQ(output.standardOutput, "");
    EXPECT_EQ(output.standardError, "/dev/null\n");
    EXPECT_EQ(exit(child), (ExitStatus{false, 0}));
}

TEST_F(ProcessTests, AMissingExecutableFailsToStart)
{
    EXPECT_THROW(spawn({.executable = "/nonexistent/start_backend.sh"}), std::system_error);
}

TEST_F(ProcessTests, ReadingStopsAfterTheGracePeriodWhenADescendantKeepsThePipeOpen)
{
    auto child = spawn(shell("sleep 60 & echo $!"));
    auto output = startTask(scope, child->collectOutput(2s, everything));
    ASSERT_TRUE(env.runUntil([&] { return child->exitStatus().has_value() && env.clock().pendingWaits() == 1; }));
    env.fastForwardBy(1s);
    EXPECT_FALSE(output->done());
    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&] { return output->done(); }));
    ASSERT_TRUE(output->value);
    EXPECT_TRUE(output->value->stoppedAfterExit);
    const int sleeper = std::stoi(output->value->standardOutput);
    EXPECT_TRUE(isAlive(sleeper));

    child->killGroup();
    EXPECT_TRUE(env.runUntil([&] { return !isAlive(sleeper); }));
}

TEST_F(ProcessTests, ADescendantStillWritingAfterTheGracePeriodIsNotKilledBySigpipe)
{
    // The descendant writes only when the test lets it, after the grace period has passed.
    testing::TemporaryDirectory folder;
    const auto go = folder.path() / "go";
    const auto marker = folder.path() / "done";
    ASSERT_EQ(::mkfifo(go.c_str(), 0600), 0);
    auto child = spawn(shell("(read line < '" + go.string() + "'; echo late; echo late >&2; touch '" + marker.string() +
                             "') & exit 0"));
    auto output = startTask(scope, child->collectOutput(1s, everything));
    ASSERT_TRUE(env.runUntil([&] { return child->exitStatus().has_value() && env.clock().pendingWaits() == 1; }));
    env.fastForwardBy(1s);
    ASSERT_TRUE(output->done());
    EXPECT_TRUE(output->value->stoppedAfterExit);
    std::ofstream(go) << "go\n";
    EXPECT_TRUE(env.runUntil([&] { return std::filesystem::exists(marker); }));
}

TEST_F(ProcessTests, TerminatingTheGroupEndsEveryMember)
{
    const auto pidFile = std::filesystem::path(::testing::TempDir()) / "nuvlo-group-member.pid";
    std::filesystem::remove(pidFile);
    auto child = spawn(shell("sleep 60 & echo $! > '" + pidFile.string() + ".tmp'; mv '" + pidFile.string() +
                             ".tmp' '" + pidFile.string() + "'; wait"));
    ASSERT_TRUE(env.runUntil([&] { return std::filesystem::exists(pidFile); }));
    int sleeper = 0;
    std::ifstream(pidFile) >> sleeper;
    ASSERT_TRUE(isAlive(sleeper));

    child->terminateGroup();
    EXPECT_EQ(exit(child), (ExitStatus{true, SIGTERM}));
    EXPECT_FALSE(collect(child).stoppedAfterExit);
    EXPECT_TRUE(env.runUntil([&] { return !isAlive(sleeper); }));
    std::filesystem::remove(pidFile);
}

TEST_F(ProcessTests, ProcessExistsSeesLiveAndUnknownProcesses)
{
    auto& processes = *environment().processes;
    EXPECT_TRUE(processes.processExists(::getpid()));
    EXPECT_TRUE(processes.processExists(1));
    EXPECT_FALSE(processes.processExists(0));
    EXPECT_FALSE(processes.processExists(-5));
}

} // namespace
} // namespace nuvlo::platform::headless
