// One changed line of a 3,000-line meeting transcript, from the change to the encoded
// "transcriptDelta" a page receives, beside the floor of encoding that line and the 3,000 ids
// with the coding layer alone. Each checks that it did the work and fails otherwise.
#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>

#include "App/Meeting/Bridge/MeetingBridgePublisher.h"
#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/JSON/Coding.h"
#include "Support/BackendClientTest.h"
#include "Support/PlatformTestEnvironment.h"
#include "FixedIterations.h"

namespace {

using namespace nuvlo;

constexpr int kTranscriptLines = 3'000;

std::vector<meeting::TranscriptionLine> meetingTranscript()
{
    std::vector<meeting::TranscriptionLine> lines;
    for (int index = 0; index < kTranscriptLines; ++index) {
        meeting::TranscriptionLine line;
        line.id = "Microphone-" + std::to_string(index);
        line.text = "Line " + std::to_string(index) + " of what was said in the meeting, about this long.";
        line.speakerID = "SPEAKER_0" + std::to_string(index % 3);
        line.timelineStartSeconds = index * 4.0;
        line.timelineEndSeconds = index * 4.0 + 3.5;
        line.source = meeting::AudioSource::microphone;
        line.lineComplete = true;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The last line's text, one of two, so that every pass changes it.
std::string lastLineText(std::int64_t pass) { return pass % 2 ? "The last line, revised." : "The last line, final."; }

void EncodeChangedLineAndIds(benchmark::State& state)
{
    const auto lines = meeting::TranscriptLineDTOBuilder::build(meetingTranscript());
    meeting::TranscriptPatchDTO patch;
    for (const auto& line : lines)
        patch.orderedIDs.push_back(line.id);
    patch.upserts.push_back(lines.back());
    const auto least = std::int64_t(kTranscriptLines) * std::int64_t(lines.back().id.size());
    std::int64_t bytes = 0;
    for (auto _ : state)
        bytes += std::int64_t(json::encodeJSON(patch).size());
    if (bytes < state.iterations() * least)
        state.SkipWithError("a pass wrote less than the ids");
    state.SetBytesProcessed(bytes);
}
BENCHMARK(EncodeChangedLineAndIds)->Apply(nuvlo::bench::iterationsFromEnvironment);

void TranscriptDeltaOfOneChangedLine(benchmark::State& state)
{
    nuvlo::testing::PlatformTestEnvironment env;
    APIClient client(nuvlo::testing::clientConfiguration(env.home(), {"NuvloClient"}, env.platform().fileSystem, nullptr,
                                                  env.platform().systemLog, env.platform().alerts),
                     false);
    auto model = meeting::LiveTranscriptionViewModel::make({&client, nullptr, {}});
    auto lines = meetingTranscript();
    model->transcriptionLines.set(lines);
    auto publisher = meeting::MeetingBridgePublisher::make(model);
    const meeting::MeetingPresentationToken page;
    std::int64_t deltas = 0;
    std::int64_t bytes = 0;
    bool carriedTheChange = true;
    publisher->attach(
        page,
        [&](const meeting::MeetingBridgeEvent& event) {
            if (event.type != "transcriptDelta")
                return;
            const auto text = json::encodeJSON(event);
            ++deltas;
            bytes += std::int64_t(text.size());
            carriedTheChange = carriedTheChange && event.transcriptPatch->upserts.size() == 1
                && text.find(lastLineText(deltas)) != std::string::npos;
        },
        [](const meeting::MeetingMeterPayload&) {});
    env.runUntilIdle();
    // The snapshot first sends the whole transcript as one patch: not counted.
    publisher->sendSnapshot(page);
    deltas = 0;
    bytes = 0;
    carriedTheChange = true;
    auto& context = env.runtime().mainContext();
    std::int64_t pass = 0;
    for (auto _ : state) {
        ++pass;
        // The recorder changes its open line in place, as its live line assembly does.
        model->transcriptionLines.update([pass](std::vector<meeting::TranscriptionLine>& current) {
            current.back().text = lastLineText(pass);
            return true;
        });
        context.restart();
        while (deltas < pass && context.poll_one() > 0) {
        }
        // The reconciliation that the same change queued is not part of the delta.
        state.PauseTiming();
        env.runUntilIdle();
        state.ResumeTiming();
    }
    if (deltas != state.iterations() || !carriedTheChange)
        state.SkipWithError((std::to_string(deltas) + " deltas, or one without the changed line").c_str());
    state.SetBytesProcessed(bytes);
    publisher.reset();
    model.reset();
    env.runUntilIdle();
}
BENCHMARK(TranscriptDeltaOfOneChangedLine)->Apply(nuvlo::bench::iterationsFromEnvironment);

} // namespace

BENCHMARK_MAIN();
