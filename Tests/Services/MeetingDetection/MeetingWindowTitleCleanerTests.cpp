#include <gtest/gtest.h>

#include "Services/MeetingDetection/MeetingWindowTitleCleaner.h"

namespace nuvlo {
namespace {

TEST(MeetingWindowTitleCleaner, OneHyphenSuffixOfTheApplicationNameIsRemoved)
{
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases{
        {"Weekly sync - Talk", "Weekly sync"},
        {"Weekly sync- talk", "Weekly sync"},
        {"Weekly sync \u2013 Talk", "Weekly sync \u2013 Talk"},
        {"Weekly sync -Talk", "Weekly sync -Talk"},
        {"  Budget review  ", "Budget review"},
        {"Sync - Talk - Talk", "Sync - Talk"},
        {"talk", std::nullopt},
        {"- Talk", std::nullopt},
        {"Talk - Talk", std::nullopt},
        {" \n ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [raw, cleaned] : cases)
        EXPECT_EQ(MeetingWindowTitleCleaner::cleanedTitle(raw, "Talk"), cleaned) << raw.value_or("(none)");
}

} // namespace
} // namespace nuvlo
