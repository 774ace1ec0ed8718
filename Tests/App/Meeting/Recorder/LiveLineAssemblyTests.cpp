#include <gtest/gtest.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;

// What the combined transcript is by definition: both sources, the microphone's first, sorted
// stably by time (the timeline start, else the start text, untimed lines last).
std::vector<TranscriptionLine> sortedSources(const LiveTranscriptionViewModel& model)
{
    auto lines = model.microphoneTranscript.get();
    const auto& systemAudio = model.systemAudioTranscript.get();
    lines.insert(lines.end(), systemAudio.begin(), systemAudio.end());
    TranscriptTimelineSplice::sortByKey(lines, [](const TranscriptionLine& line) -> std::optional<double> {
        if (line.timelineStartSeconds)
            return line.timelineStartSeconds;
        if (line.start)
            return TranscriptTimelineSplice::parseTimeString(*line.start).value_or(0);
        return std::nullopt;
    });
    return lines;
}

struct LinePiece {
    std::string text;
    std::optional<double> at;  // timeline start
    std::optional<std::string> start;
    bool complete = true;
};

LinePiece completed(std::string text, std::optional<double> at) { return {std::move(text), at, std::nullopt, true}; }
LinePiece unfinished(std::string text, double at) { return {std::move(text), at, std::nullopt, false}; }
LinePiece startingAt(std::string text, std::string start) { return {std::move(text), std::nullopt, std::move(start), true}; }

struct LineStep {
    enum class Kind { pieces, quietSpell, interimLine } kind = Kind::pieces;
    AudioSource source = AudioSource::microphone;
    std::vector<LinePiece> pieces;
};

LineStep microphoneLines(std::vector<LinePiece> pieces) { return {LineStep::Kind::pieces, AudioSource::microphone, std::move(pieces)}; }
LineStep systemAudioLines(std::vector<LinePiece> pieces) { return {LineStep::Kind::pieces, AudioSource::systemAudio, std::move(pieces)}; }
const LineStep quietSpell{LineStep::Kind::quietSpell, {}, {}};
const LineStep interimLine{LineStep::Kind::interimLine, {}, {}};

class LiveLineAssemblyTests : public testing::PlatformTest {
protected:
    std::shared_ptr<LiveTranscriptionViewModel> makeModel()
    {
        LiveTranscriptionViewModel::Dependencies dependencies;
        dependencies.audioEngines = std::make_shared<platform::headless::HeadlessAudioEngineFactory>();
        return LiveTranscriptionViewModel::make(dependencies);
    }

    void take(LiveTranscriptionViewModel& model, const LineStep& step)
    {
        switch (step.kind) {
        case LineStep::Kind::quietSpell:
            env.fastForwardBy(1600ms);
            return;
        case LineStep::Kind::interimLine: {
            auto lines = model.transcriptionLines.get();
            TranscriptionLine line;
            line.id = "interim";
            line.text = "still being said";
            line.isInterim = true;
            lines.push_back(std::move(line));
            model.transcriptionLines.set(std::move(lines));
            return;
        }
        case LineStep::Kind::pieces:
            break;
        }
        std::vector<TranscriptionLine> lines;
        for (const auto& piece : step.pieces) {
            TranscriptionLine line;
            line.id = "line" + std::to_string(++made_);
            line.text = piece.text;
            line.start = piece.start;
            line.timelineStartSeconds = piece.at;
            line.lineComplete = piece.complete;
            lines.push_back(std::move(line));
        }
        model.appendLiveLines(lines, step.source);
    }

private:
    int made_ = 0;
};

// Lines that arrive in any interleaving of the two sources, joined, completed, out of time order,
// on equal times or untimed, stand in the combined transcript exactly as both sources sorted
// together; and each change is published once.
TEST_F(LiveLineAssemblyTests, TheCombinedTranscriptIsAlwaysBothSourcesSortedByTimeAndEachChangeIsPublishedOnce)
{
    const std::vector<std::pair<const char*, std::vector<LineStep>>> cases{
        {"alternating in time",
         {microphoneLines({completed("one", 1.0)}), systemAudioLines({completed("two", 2.0)}), microphoneLines({completed("three", 3.0)}),
          systemAudioLines({completed("four", 4.0), completed("five", 5.0)})}},
        {"equal times: the microphone's first, each source in its own order",
         {systemAudioLines({completed("s1", 2.0)}), microphoneLines({completed("m1", 2.0)}), systemAudioLines({completed("s2", 2.0)}), microphoneLines({completed("m2", 2.0), completed("m3", 1.0)}),
          systemAudioLines({completed("s3", 1.0)})}},
        {"a source's later line earlier in time",
         {microphoneLines({completed("late", 9.0)}), microphoneLines({completed("early", 3.0)}), systemAudioLines({completed("between", 5.0)}), microphoneLines({completed("earliest", 0.5)})}},
        {"untimed lines last, in arrival order per source",
         {microphoneLines({completed("untimed m", std::nullopt)}), systemAudioLines({completed("untimed s", std::nullopt)}), systemAudioLines({completed("timed s", 4.0)}),
          microphoneLines({completed("untimed m2", std::nullopt)}), microphoneLines({completed("timed m", 4.0)})}},
        {"start texts beside timeline starts, one that reads as zero",
         {microphoneLines({startingAt("by text", "00:03.5")}), systemAudioLines({completed("by time", 3.5)}), microphoneLines({startingAt("no number", "x")}),
          systemAudioLines({completed("at zero", 0.0)})}},
        {"open lines join until a sentence ends or it is quietSpell",
         {microphoneLines({unfinished("We met", 1.0)}), systemAudioLines({unfinished("Agenda", 0.5)}), microphoneLines({unfinished("on the fifth", 1.4)}), systemAudioLines({unfinished(", first", 0.9)}),
          quietSpell, microphoneLines({unfinished("Next", 3.0)}), microphoneLines({unfinished("we spoke about the budget and then.", 3.5)}), microphoneLines({unfinished("After", 3.2)}),
          quietSpell, quietSpell}},
        {"a piece that changes nothing", {microphoneLines({unfinished("Hello", 1.0)}), microphoneLines({unfinished("", 2.0)}), quietSpell}},
        {"an interim line in the combined transcript goes with the next change",
         {microphoneLines({completed("first", 1.0)}), interimLine, systemAudioLines({completed("second", 0.5)}), interimLine, quietSpell}},
        {"a start text that is no number to order by",
         {microphoneLines({completed("a", 2.0)}), systemAudioLines({startingAt("nan", "nan")}), microphoneLines({completed("b", 1.0)}), systemAudioLines({completed("c", 0.5)})}},
        {"a negative time counts as zero", {systemAudioLines({completed("at zero", 0.0)}), microphoneLines({completed("before zero", -3.0)}), microphoneLines({completed("later", 1.0)})}},
    };
    for (const auto& [name, steps] : cases) {
        SCOPED_TRACE(name);
        auto model = makeModel();
        int published = 0;
        auto token = model->transcriptionLines.subscribeToChanges([&](const auto&) { ++published; });
        for (std::size_t index = 0; index < steps.size(); ++index) {
            SCOPED_TRACE("step " + std::to_string(index));
            const auto before = model->transcriptionLines.get();
            published = 0;
            take(*model, steps[index]);
            const bool interimStep = steps[index].kind == LineStep::Kind::interimLine;
            if (!interimStep) {
                EXPECT_EQ(model->transcriptionLines.get(), sortedSources(*model));
            }
            EXPECT_EQ(published, model->transcriptionLines.get() != before ? 1 : 0);
        }
        token.cancel();
        model.reset();
        env.runUntilIdle();
    }
}

} // namespace
} // namespace nuvlo::meeting
