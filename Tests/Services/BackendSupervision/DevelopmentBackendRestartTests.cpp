#include <gtest/gtest.h>

#include <unistd.h>

#include "Services/BackendSupervision/DevelopmentBackendRestart.h"

namespace nuvlo {
namespace {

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

} // namespace
} // namespace nuvlo
