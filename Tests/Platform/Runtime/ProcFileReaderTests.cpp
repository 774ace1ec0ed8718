// The settle check's /proc reads: a file kept open must show the task as it is now, not as it was
// when the file was opened, or a test would move virtual time while a thread still works.
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include "Support/ProcFileReader.h"

namespace nuvlo::testing {
namespace {

TEST(ProcFileReaderTests, AKeptFileShowsItsTaskAsItIsNow)
{
    std::promise<pid_t> started;
    std::promise<void> finish;
    std::thread worker([&] {
        started.set_value(::gettid());
        finish.get_future().wait();
    });
    const auto task = "/proc/self/task/" + std::to_string(started.get_future().get());
    ProcFileReader files;
    for (const char* name : {"first-name", "second-name", "third-name"}) {
        ASSERT_EQ(::pthread_setname_np(worker.native_handle(), name), 0);
        EXPECT_EQ(files.nameOf(task), name);
    }
    EXPECT_NE(files.stateOf(task), 'X');
    finish.set_value();
    worker.join();
}

TEST(ProcFileReaderTests, AFileThatCannotBeOpenedReadsEmptyAndItsTaskAsGone)
{
    ProcFileReader files;
    EXPECT_EQ(files.read("/proc/self/task/0/stat"), "");
    EXPECT_EQ(files.stateOf("/proc/self/task/0"), 'X');
    files.forgetUnread();
    EXPECT_NE(files.read("/proc/self/stat"), "");
}

} // namespace
} // namespace nuvlo::testing
