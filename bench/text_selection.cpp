// Detecting the selection of a focused field, beside one search of the same field for the same
// selection with the C library alone: the detection reads the field and its selection and searches
// once, so it should cost little more than that search. The fields are those where comparing the
// selection at each place it could start is quadratic: the second half of a run of one character
// ending in "end", and of a log of one line repeated, ending in a last line of its own. Each checks
// that it found the selection and fails otherwise.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "Platform/Headless/HeadlessAccessibilityElement.h"
#include "Services/TextSelection/TextSelectionService.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"
#include "FixedIterations.h"

namespace {

using namespace nuvlo;

constexpr std::size_t mebibyte = 1 << 20;

enum class Field { runOfOneCharacter, logOfOneLine };

std::string fieldText(Field kind)
{
    if (kind == Field::runOfOneCharacter)
        return std::string(4 * mebibyte - 3, '=') + "end";
    std::string log;
    log.reserve(16 * mebibyte + 5);
    for (std::size_t line = 0; line < 16 * mebibyte / 64; ++line)
        log += "2024-05-01 12:00:00 INFO ok:...................................\n";
    return log + "done\n";
}

// The field's second half.
std::string selectionOf(const std::string& field) { return field.substr(field.size() / 2); }

void SearchFieldAlone(benchmark::State& state, Field kind)
{
    const auto field = fieldText(kind);
    const auto selection = selectionOf(field);
    std::int64_t found = 0;
    for (auto _ : state) {
        const void* at = ::memmem(field.data(), field.size(), selection.data(), selection.size());
        benchmark::DoNotOptimize(at);
        found += at != nullptr;
    }
    if (found != state.iterations())
        state.SkipWithError("the selection was not found");
}

void DetectSelection(benchmark::State& state, Field kind)
{
    nuvlo::testing::PlatformTestEnvironment env;
    auto& platform = env.platform();
    platform.accessibility->setTrusted(true);
    platform.workspace->setRunningApplications({{.processIdentifier = 8, .localizedName = "Notes", .isActive = true}});
    auto element = std::make_shared<platform::headless::HeadlessAccessibilityElement>();
    platform.accessibility->systemWide().setValue("AXFocusedUIElement", element);
    {
        auto field = fieldText(kind);
        auto selection = selectionOf(field);
        element->setValue("AXSelectedTextRange", platform::AccessibilityRange{std::int64_t(field.size() - selection.size()),
                                                                              std::int64_t(selection.size())});
        element->setValue("AXSelectedText", std::move(selection));
        element->setValue("AXValue", std::move(field));
    }
    std::int64_t found = 0;
    for (auto _ : state) {
        nuvlo::testing::StartedTask<TextSelectionResult> detection(TextSelectionService().detectTextSelection());
        env.runUntilIdle();
        found += detection.done() && detection.value().confidence == 0.9;
    }
    if (found != state.iterations())
        state.SkipWithError("the selection was not found in its field");
}

} // namespace

BENCHMARK_CAPTURE(SearchFieldAlone, runOfOneCharacter, Field::runOfOneCharacter)
    ->Unit(benchmark::kMillisecond)
    ->Apply(nuvlo::bench::iterationsFromEnvironment);
BENCHMARK_CAPTURE(DetectSelection, runOfOneCharacter, Field::runOfOneCharacter)
    ->Unit(benchmark::kMillisecond)
    ->Apply(nuvlo::bench::iterationsFromEnvironment);
BENCHMARK_CAPTURE(SearchFieldAlone, logOfOneLine, Field::logOfOneLine)
    ->Unit(benchmark::kMillisecond)
    ->Apply(nuvlo::bench::iterationsFromEnvironment);
BENCHMARK_CAPTURE(DetectSelection, logOfOneLine, Field::logOfOneLine)
    ->Unit(benchmark::kMillisecond)
    ->Apply(nuvlo::bench::iterationsFromEnvironment);

BENCHMARK_MAIN();
