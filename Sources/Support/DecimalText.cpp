#include "Support/DecimalText.h"

#include <charconv>
#include <cmath>

namespace nuvlo {

std::string decimalTextWithFraction(double value)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, written.ptr);
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace nuvlo
