// formatTimestamp over 1,000 backend timestamps, as a list formats one per row: with the shared
// formatters, and beside it with the formatters made for each call; both must give the same rows.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "Support/DateFormattingUtils.h"
#include "Support/SharedDateFormatters.h"

namespace {

using namespace nuvlo;

// Half with a zone designator, half in local time with microseconds, the backend's two forms.
std::vector<std::string> backendTimestamps()
{
    std::vector<std::string> texts;
    for (int row = 0; row < 1000; ++row) {
        const int day = 1 + row % 28;
        const int minute = row % 60;
        texts.push_back(row % 2 ? fmt::format("2024-05-{:02}T15:{:02}:05.123Z", day, minute)
                                : fmt::format("2024-05-{:02}T15:{:02}:05.123456", day, minute));
    }
    return texts;
}

// What formatTimestamp did before the formatters were shared: each one made where it is used.
std::string formatWithFormattersPerCall(std::string_view text)
{
    UDate date = 0;
    if (auto zoned = DateFormattingUtils::parseInternetDateTime(text)) {
        date = double(std::chrono::duration_cast<std::chrono::milliseconds>(zoned->time_since_epoch()).count());
    } else {
        auto parser = SharedDateFormatters::patternFormatter("yyyy-MM-dd'T'HH:mm:ss.SSSSSS", icu::Locale("en_US_POSIX"));
        parser->adoptTimeZone(icu::TimeZone::createDefault());
        icu::ParsePosition position(0);
        const auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
        date = parser->parse(source, position);
        if (position.getErrorIndex() >= 0 || position.getIndex() != source.length())
            return std::string(text);
    }
    auto format = SharedDateFormatters::patternFormatter("yyyy-MM-dd h:mm a", icu::Locale::getDefault());
    auto* simple = static_cast<icu::SimpleDateFormat*>(format.get());
    auto symbols = std::make_unique<icu::DateFormatSymbols>(*simple->getDateFormatSymbols());
    const icu::UnicodeString amPm[] = {"am", "pm"};
    symbols->setAmPmStrings(amPm, 2);
    simple->adoptDateFormatSymbols(symbols.release());
    icu::UnicodeString shown;
    simple->format(date, shown);
    std::string result;
    shown.toUTF8String(result);
    return result;
}

void SharedFormatters(benchmark::State& state)
{
    const auto texts = backendTimestamps();
    for (auto _ : state)
        for (const auto& text : texts)
            benchmark::DoNotOptimize(DateFormattingUtils::formatTimestamp(text, DateDisplayStyle::absolute));
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}
BENCHMARK(SharedFormatters)->Unit(benchmark::kMillisecond);

void FormattersMadePerCall(benchmark::State& state)
{
    const auto texts = backendTimestamps();
    // A comparison holds only when both ways give the same rows.
    for (const auto& text : texts)
        if (formatWithFormattersPerCall(text) != DateFormattingUtils::formatTimestamp(text, DateDisplayStyle::absolute)) {
            state.SkipWithError(("the two ways differ on " + text).c_str());
            break;
        }
    for (auto _ : state)
        for (const auto& text : texts)
            benchmark::DoNotOptimize(formatWithFormattersPerCall(text));
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}
BENCHMARK(FormattersMadePerCall)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
