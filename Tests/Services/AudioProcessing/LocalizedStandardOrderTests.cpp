#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/AudioProcessing/LocalizedStandardOrder.h"

namespace nuvlo::audio {
namespace {

TEST(LocalizedStandardOrderKeys, KeysCompareAsTheOrderDoes)
{
    const std::vector<std::string> names{"Tool 2", "Tool 10", "tool 3", "Tool", "Éclair", "eclair", "Zed", "able", "",
                                         "Mail 2.app", "Mail", "Notes", "notes", "Ärger", "Ångström", "1Password", "日本"};
    for (const bool digitsByValue : {true, false}) {
        const LocalizedStandardOrder order(digitsByValue);
        for (const auto& a : names)
            for (const auto& b : names)
                EXPECT_EQ(order.sortKey(a) < order.sortKey(b), order.less(a, b))
                    << "\"" << a << "\" and \"" << b << "\", digits by value " << digitsByValue;
    }
}

} // namespace
} // namespace nuvlo::audio
