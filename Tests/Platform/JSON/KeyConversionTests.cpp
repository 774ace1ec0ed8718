#include <gtest/gtest.h>

#include "Platform/JSON/KeyConversion.h"

namespace nuvlo::json {
namespace {

struct KeyCase {
    const char* from;
    const char* to;
};

TEST(KeyConversion, ToSnakeCase)
{
    const KeyCase cases[] = {
        {"appVersion", "app_version"},
        {"myURLProperty", "my_url_property"},
        {"myURL", "my_url"},
        {"thisIsAnXMLProperty", "this_is_an_xml_property"},
        {"singleCharacterAtEndX", "single_character_at_end_x"},
        {"partCAPSLowerAGAIN", "part_caps_lower_again"},
        {"aA", "a_a"},
        {"version4Thing", "version4_thing"},
        {"dataPoint22Word", "data_point22_word"},
        {"already_snake_case", "already_snake_case"},
        {"single", "single"},
        {"a", "a"},
        {"", ""},
        {"_oneTwoThree_", "_one_two_three_"},
        {"__oneTwoThree__", "__one_two_three__"},
        {"_test", "_test"},
        {"BaseURL", "base_url"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertToSnakeCase(c.from), c.to) << c.from;
    }
}

TEST(KeyConversion, FromSnakeCase)
{
    const KeyCase cases[] = {
        {"base_url", "baseUrl"},
        {"BASE_URL", "baseUrl"},
        {"app_version", "appVersion"},
        {"has_completed_onboarding", "hasCompletedOnboarding"},
        {"agent_task_id", "agentTaskId"},
        {"_base_url", "_baseUrl"},
        {"__base_url__", "__baseUrl__"},
        {"base__url", "baseUrl"},
        {"url2x_scale", "url2xScale"},
        {"alreadyCamel", "alreadyCamel"},
        {"ALLCAPS", "ALLCAPS"},
        {"_private", "_private"},
        {"trailing_", "trailing_"},
        {"___", "___"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertFromSnakeCase(c.from), c.to) << c.from;
    }
}

} // namespace
} // namespace nuvlo::json
