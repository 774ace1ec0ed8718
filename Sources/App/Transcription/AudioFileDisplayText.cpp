#include "App/Transcription/AudioFileDisplayText.h"

#include <cmath>
#include <vector>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>

#include "Platform/JSON/IntegerValue.h"

namespace nuvlo {

namespace {

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

std::string AudioFileDisplayText::byteCount(std::int64_t bytes, const icu::Locale& locale)
{
    const bool megabytes = bytes >= 1'000'000;
    const double value = double(bytes) / (megabytes ? 1e6 : 1e3);
    UErrorCode status = U_ZERO_ERROR;
    const auto number = icu::number::NumberFormatter::withLocale(locale)
                            .precision(icu::number::Precision::maxFraction(megabytes ? 1 : 0))
                            .roundingMode(UNUM_ROUND_HALFUP)
                            .formatDouble(value, status)
                            .toString(status);
    if (U_FAILURE(status))
        return {};
    return utf8(number) + (megabytes ? " MB" : " KB");
}

std::optional<std::string> AudioFileDisplayText::duration(double seconds, const icu::Locale& locale)
{
    const auto counted = seconds > 0 ? json::integerFromDouble<std::int64_t>(seconds, json::Fraction::truncated) : std::nullopt;
    if (!counted)
        return std::nullopt;
    const auto whole = *counted;
    const std::int64_t parts[] = {whole / 3600, whole / 60 % 60, whole % 60};
    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    // Under a second it reads "0s".
    const auto add = [&](std::int64_t amount, icu::MeasureUnit* unit, bool always) {
        if (amount > 0 || always)
            measures.emplace_back(icu::Formattable(amount), unit, status);
        else
            delete unit;
    };
    add(parts[0], icu::MeasureUnit::createHour(status), false);
    add(parts[1], icu::MeasureUnit::createMinute(status), false);
    add(parts[2], icu::MeasureUnit::createSecond(status), whole == 0);
    icu::MeasureFormat format(locale, UMEASFMT_WIDTH_NARROW, status);
    icu::UnicodeString text;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), int32_t(measures.size()), text, position, status);
    if (U_FAILURE(status) || measures.empty())
        return std::nullopt;
    return utf8(text);
}

} // namespace nuvlo
