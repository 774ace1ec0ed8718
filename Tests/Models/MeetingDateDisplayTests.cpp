#include "Models/MeetingListItem.h"
#include "PinnedCalendarTest.h"

namespace nuvlo::testing {
namespace {

// The virtual clock at Thursday 2025-12-18 12:00 UTC, on the pinned calendar.
class MeetingDateDisplay : public PinnedCalendarTest {
protected:
    void SetUp() override
    {
        PinnedCalendarTest::SetUp();
        env.clock().advanceTimeOnly(std::chrono::hours(12));
    }

    static std::string shown(std::string startTime)
    {
        MeetingListItem item;
        item.startTime = std::move(startTime);
        return item.relativeDateString();
    }
};

// ICU's short time puts a narrow no-break space before the day period.
constexpr std::string_view kNarrowSpace = "\u202f";

TEST_F(MeetingDateDisplay, StartTimesWithAZoneAlwaysUseTheRelativeForm)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2025-12-18T09:30:00Z", "Today, 9:30" + std::string(kNarrowSpace) + "AM"},
        {"2025-12-17T23:59:00+00:00", "Yesterday, 11:59" + std::string(kNarrowSpace) + "PM"},
        {"2025-12-18T01:30:00.250+02:00", "Yesterday, 11:30" + std::string(kNarrowSpace) + "PM"},
        {"2025-12-20T08:00:00Z", "Saturday, 8:00 AM"},
        {"2025-12-16T08:00:00Z", "Tuesday, 8:00 AM"},
        {"2025-12-13T08:00:00Z", "Dec 13, 8:00 AM"},
    };
    for (auto style : {DateDisplayStyle::relative, DateDisplayStyle::absolute}) {
        DateDisplayPreferenceStore::shared().update(style);
        for (const auto& [start, text] : cases)
            EXPECT_EQ(shown(start), text) << start;
    }
}

TEST_F(MeetingDateDisplay, StartTimesWithoutAZoneFollowTheUsersStyle)
{
    struct Case {
        std::string start;
        std::string relative;
        std::string absolute;
    };
    const std::vector<Case> cases = {
        {"2025-12-13T08:00:00", "Dec 13, 8:00 AM", "2025-12-13 8:00 am"},
        {"2025-12-18T15:04:05.123456", "Today, 3:04" + std::string(kNarrowSpace) + "PM", "2025-12-18 3:04 pm"},
        {"2025-12-13 20:00:00", "Dec 13, 8:00 PM", "2025-12-13 8:00 pm"},
        {"2025-12-13", "Dec 13, 12:00 AM", "2025-12-13 12:00 am"},
        {"yesterday", "yesterday", "yesterday"},
        {"", "", ""},
        {"2025-12-13T08:00", "2025-12-13T08:00", "2025-12-13T08:00"},
        // Beyond what the clock can count: no date, rather than an overflowed one.
        {"9999-12-31T23:59:59", "9999-12-31T23:59:59", "9999-12-31T23:59:59"},
        {"1000-01-01 00:00:00", "1000-01-01 00:00:00", "1000-01-01 00:00:00"},
    };
    for (const auto& c : cases) {
        DateDisplayPreferenceStore::shared().update(DateDisplayStyle::relative);
        EXPECT_EQ(shown(c.start), c.relative) << c.start;
        DateDisplayPreferenceStore::shared().update(DateDisplayStyle::absolute);
        EXPECT_EQ(shown(c.start), c.absolute) << c.start;
    }
}

} // namespace
} // namespace nuvlo::testing
