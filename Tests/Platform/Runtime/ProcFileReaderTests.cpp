// The settle check's /proc reads: a file kept open must show the task as it is now, not as it was
// when the file was opened, or a test would move virtual time while a thread still works.
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Support/ProcFileReader.h"

namespace nuvlo::testing {
namespace {

unsigned long long runsIn(const std::string& schedstat)
{
    std::istringstream fields(schedstat);
    unsigned long long onCpu = 0, waiting = 0, runs = 0;
    fields >> onCpu >> waiting >> runs;
    return runs;
}

TEST(ProcFileReaderTests, AKeptFileShowsEachWakeOfItsThread)
{
    std::mutex mutex;
    std::condition_variable changed;
    int wakes = 0;
    int seen = 0;
    pid_t tid = 0;
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        tid = ::gettid();
        seen = 0;
        changed.notify_all();
        while (wakes < 3) {
            changed.wait(lock, [&] { return wakes > seen; });
            seen = wakes;
            changed.notify_all();
        }
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return tid != 0; });
    }
    ProcFileReader files;
    const auto path = "/proc/self/task/" + std::to_string(tid) + "/schedstat";
    auto before = runsIn(files.read(path));
    for (int wake = 1; wake <= 3; ++wake) {
        std::unique_lock lock(mutex);
        wakes = wake;
        changed.notify_all();
        changed.wait(lock, [&] { return seen == wake; });
        const auto now = runsIn(files.read(path));
        EXPECT_GT(now, before) << "wake " << wake;
        before = now;
    }
    worker.join();
}

TEST(ProcFileReaderTests, AFileThatCannotBeOpenedReadsEmpty)
{
    ProcFileReader files;
    EXPECT_EQ(files.read("/proc/self/task/0/stat"), "");
    files.forgetUnread();
    EXPECT_NE(files.read("/proc/self/stat"), "");
}

} // namespace
} // namespace nuvlo::testing
