// The program's debugPrint: the joined items go to standard output, and to the log-file sink
// under the category "Debug" while that sink is enabled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

namespace nuvlo {

// A number as the windows' debug lines show it: always with a fraction ("400.0", "12.5").
std::string printedWithFraction(double value);

void debugPrintItems(const std::vector<std::string>& items, std::string_view separator = " ",
                     std::string_view terminator = "\n");

// Each item as its plain description: a text without quotes, a number as its digits.
template <typename... Items>
void debugPrint(const Items&... items)
{
    debugPrintItems(std::vector<std::string>{fmt::format("{}", items)...});
}

} // namespace nuvlo
