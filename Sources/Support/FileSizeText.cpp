#include "Support/FileSizeText.h"

#include <array>
#include <cstdlib>

#include <unicode/numberformatter.h>

namespace nuvlo {

std::string fileSizeText(std::int64_t bytes, const icu::Locale& locale)
{
    if (bytes == 0)
        return "Zero KB";
    struct Unit {
        const char* name;
        double scale;
        int fraction;
    };
    static constexpr std::array<Unit, 6> units{{{"KB", 1e3, 0}, {"MB", 1e6, 1}, {"GB", 1e9, 2},
                                                {"TB", 1e12, 2}, {"PB", 1e15, 2}, {"EB", 1e18, 2}}};
    const double magnitude = std::abs(double(bytes));
    std::string suffix = std::abs(bytes) == 1 ? " byte" : " bytes";
    double value = double(bytes);
    int fraction = 0;
    for (const auto& unit : units) {
        if (magnitude < unit.scale)
            break;
        value = double(bytes) / unit.scale;
        fraction = unit.fraction;
        suffix = std::string(" ") + unit.name;
    }
    UErrorCode status = U_ZERO_ERROR;
    const auto number = icu::number::NumberFormatter::withLocale(locale)
                            .precision(icu::number::Precision::maxFraction(fraction))
                            .roundingMode(UNUM_ROUND_HALFUP)
                            .formatDouble(value, status)
                            .toString(status);
    std::string text;
    number.toUTF8String(text);
    return U_FAILURE(status) ? std::to_string(bytes) + " bytes" : text + suffix;
}

} // namespace nuvlo
