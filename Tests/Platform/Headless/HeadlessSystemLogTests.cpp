#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/Headless/HeadlessSystemLog.h"

namespace nuvlo::platform::headless {
namespace {

TEST(HeadlessSystemLogTests, KeepsEntriesAndEchoesOneReadableLineEach)
{
    auto echo = std::make_shared<CapturedOutputStream>();
    auto log = std::make_shared<HeadlessSystemLog>(echo);
    SystemLogger backend(log, "com.nuvlo.client", "Backend");
    backend.notice("🚀 NUVLO backend started");
    backend.error("two\nlines");
    SystemLogger(log, "com.nuvlo.client", "Hotkeys").debug("tap");

    std::vector<LogEntry> expected{
        {"com.nuvlo.client", "Backend", LogLevel::notice, "🚀 NUVLO backend started"},
        {"com.nuvlo.client", "Backend", LogLevel::error, "two\nlines"},
        {"com.nuvlo.client", "Hotkeys", LogLevel::debug, "tap"},
    };
    EXPECT_EQ(log->entries(), expected);
    EXPECT_EQ(echo->text(), "notice [com.nuvlo.client:Backend] 🚀 NUVLO backend started\n"
                            "error [com.nuvlo.client:Backend] two\\nlines\n"
                            "debug [com.nuvlo.client:Hotkeys] tap\n");
    log->clear();
    EXPECT_TRUE(log->entries().empty());
}

TEST(HeadlessSystemLogTests, WithoutAnEchoItOnlyKeepsEntries)
{
    HeadlessSystemLog log(nullptr);
    log.write({"s", "c", LogLevel::fault, "m"});
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::fault);
}

TEST(HeadlessSystemLogTests, ABoundedLogKeepsTheLatestEntries)
{
    HeadlessSystemLog log(nullptr, 2);
    for (const char* message : {"one", "two", "three"})
        log.write({"s", "c", LogLevel::notice, message});
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "two");
    EXPECT_EQ(entries[1].message, "three");
}

} // namespace
} // namespace nuvlo::platform::headless
