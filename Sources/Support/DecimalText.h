// Numbers as the logs write them.
#pragma once

#include <string>

namespace nuvlo {

// The shortest decimal form that reads back as `value`, with at least one fractional digit for a
// whole finite number: 120 gives "120.0", 0.5 gives "0.5".
std::string decimalTextWithFraction(double value);

} // namespace nuvlo
