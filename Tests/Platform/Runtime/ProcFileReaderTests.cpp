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

char stateIn(const std::string& stat)
{
    const auto close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 'X' : stat[close + 2];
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
        while (wakes <= 3) {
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
    const auto task = "/proc/self/task/" + std::to_string(tid);
    for (int wake = 1; wake <= 3; ++wake) {
        // Only a thread that has fallen asleep must be switched in again to wake.
        while (stateIn(files.read(task + "/stat")) != 'S')
            std::this_thread::yield();
        const auto before = runsIn(files.read(task + "/schedstat"));
        std::unique_lock lock(mutex);
        wakes = wake;
        changed.notify_all();
        changed.wait(lock, [&] { return seen == wake; });
        EXPECT_GT(runsIn(files.read(task + "/schedstat")), before) << "wake " << wake;
    }
    {
        std::lock_guard lock(mutex);
        wakes = 4; // the last, which ends the thread
        changed.notify_all();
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
