// LogRedactor::body on what a log line echoes: a 4 MiB unrouted event that holds a long dictation
// (past the size read as JSON, so masked in its text form before the cut), the same event encoded
// twice, and an answer of some 50 KiB read as JSON. Beside them the floor: parsing the 4 MiB frame as JSON
// once, as the socket does with every frame. Every echo must come out cut and without the secret.
#include <benchmark/benchmark.h>

#include "FixedIterations.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/LogRedactor.h"

namespace {

using namespace nuvlo;

constexpr std::string_view secret = "sk-live-b3nch";

// Words, punctuation and a few "name: value" pairs, as a transcript reads.
std::string dictation(std::size_t bytes)
{
    static constexpr std::string_view sentence =
        "Note: the meeting moved to 3pm, so tokens=5 and value: ten; \"quoted words\" and {braces} stay. ";
    std::string text;
    text.reserve(bytes + sentence.size());
    while (text.size() < bytes)
        text.append(sentence);
    return text;
}

std::string longEvent()
{
    boost::json::object event{{"event_type", "unheard_of"}, {"api_key", secret}};
    event["nested"] = boost::json::object{{"token", boost::json::array{secret, 1}}};
    event["text"] = dictation(4 << 20);
    return json::write(event);
}

void redact(benchmark::State& state, const std::string& body)
{
    for (auto _ : state) {
        auto logged = LogRedactor::body(body);
        benchmark::DoNotOptimize(logged);
        if (logged.find(secret) != std::string::npos || !logged.ends_with("bytes)")) {
            state.SkipWithError("the echo shows the secret or was not cut");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}

void LongEventInTextForm(benchmark::State& state) { redact(state, longEvent()); }

void LongEventEncodedTwice(benchmark::State& state) { redact(state, json::write(boost::json::value(longEvent()))); }

void AnswerReadAsJSON(benchmark::State& state)
{
    boost::json::array items;
    for (int i = 0; i < 280; ++i)
        items.push_back(boost::json::object{{"id", i}, {"name", "model " + std::to_string(i)}, {"api_key", secret}, {"text", dictation(64)}});
    redact(state, json::write(boost::json::object{{"items", std::move(items)}}));
}

void FloorParseLongEvent(benchmark::State& state)
{
    const auto body = longEvent();
    for (auto _ : state) {
        auto parsed = json::tryParse(body);
        benchmark::DoNotOptimize(parsed);
        if (!parsed) {
            state.SkipWithError("the frame did not parse");
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(body.size()));
}

} // namespace

BENCHMARK(LongEventInTextForm)->Unit(benchmark::kMillisecond)->Apply(nuvlo::bench::iterationsFromEnvironment);
BENCHMARK(LongEventEncodedTwice)->Unit(benchmark::kMillisecond)->Apply(nuvlo::bench::iterationsFromEnvironment);
BENCHMARK(AnswerReadAsJSON)->Unit(benchmark::kMicrosecond)->Apply(nuvlo::bench::iterationsFromEnvironment);
BENCHMARK(FloorParseLongEvent)->Unit(benchmark::kMillisecond)->Apply(nuvlo::bench::iterationsFromEnvironment);

BENCHMARK_MAIN();
