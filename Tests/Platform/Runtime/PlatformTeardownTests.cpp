// The shared fixtures take the platform away as the process does at its end: only once the work
// still in flight (the pool's, the network's) has ended, since such work reaches for the ports.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/EventSocketTest.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

// Work the pool is running as the test ends that then reaches for the platform, as the audio
// process list's reload does. It keeps running (never asleep) until the platform goes or the
// bound passes, and records whether the platform was still there: 1 yes, 0 no.
std::shared_ptr<std::atomic<int>> leaveWorkOnThePool()
{
    auto found = std::make_shared<std::atomic<int>>(-1);
    boost::asio::post(runtime::Runtime::current().backgroundExecutor(), [found] {
        const auto giveUp = std::chrono::steady_clock::now() + 300ms;
        while (platform::hasEnvironment() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        *found = platform::hasEnvironment() ? 1 : 0;
    });
    return found;
}

struct EventSocketFixture : EventSocketTest {
    void TestBody() override {}
};

TEST(PlatformTeardownTests, WorkThePoolStillRunsAsATestEndsFindsThePlatformInstalled)
{
    using During = std::function<void(const std::function<void()>&)>;
    const std::vector<std::pair<const char*, During>> fixtures{
        {"PlatformTestEnvironment", [](const std::function<void()>& body) {
             PlatformTestEnvironment env;
             body();
         }},
        {"EventSocketTest", [](const std::function<void()>& body) {
             EventSocketFixture fixture;
             body();
         }},
    };
    for (const auto& [name, during] : fixtures) {
        SCOPED_TRACE(name);
        std::shared_ptr<std::atomic<int>> found;
        during([&] { found = leaveWorkOnThePool(); });
        ASSERT_TRUE(found);
        EXPECT_EQ(found->load(), 1) << "the platform was reset while the pool's work still ran";
        EXPECT_FALSE(platform::hasEnvironment());
    }
}

} // namespace
} // namespace nuvlo::testing
