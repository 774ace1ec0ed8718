#include <algorithm>
#include <cmath>

#include "App/Meeting/Recorder/LiveLineAssembly.h"
#include "App/Meeting/Recorder/LiveTranscriptionValues.h"
#include "App/Meeting/Transcript/TranscriptFragmentJoin.h"
#include "App/Meeting/Transcript/TranscriptSentenceBreak.h"
#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"
#include "App/Meeting/Transcript/TranscriptWhitespace.h"

namespace nuvlo::meeting {

namespace {

constexpr int liveSentenceMinWords = 5;

} // namespace

CombinedTranscriptOrder::Versions LiveLineAssembly::transcriptVersions() const
{
    return {values_.microphoneTranscript.version(), values_.systemAudioTranscript.version(),
            values_.transcriptionLines.version()};
}

LiveLineAssembly::Joined LiveLineAssembly::join(const std::vector<TranscriptionLine>& lines, AudioSource source,
                                                double timelineOffset)
{
    const auto before = transcriptVersions();
    auto expected = before;
    const auto previousSize = values_.transcriptOf(source).get().size();
    auto from = previousSize;
    for (const auto& line : lines)
        if (const auto changed = appendOneLiveLine(line, source, timelineOffset)) {
            from = std::min(from, *changed);
            ++expected[source == AudioSource::systemAudio ? 1 : 0];
        }
    return {{{source, from, previousSize}}, combinedOrder_.madeAt(before) && transcriptVersions() == expected};
}

// The index of the line it changed or added; nothing when the piece changed nothing.
std::optional<std::size_t> LiveLineAssembly::appendOneLiveLine(const TranscriptionLine& line, AudioSource source,
                                                              double timelineOffset)
{
    std::optional<std::size_t> changed;
    values_.transcriptOf(source).update([&](std::vector<TranscriptionLine>& lines) {
        if (!lines.empty() && !lines.back().lineComplete) {
            auto open = lines.back();
            open.text = TranscriptWhitespace::normalize(TranscriptFragmentJoin::join(open.text, line.text));
            open.source = source;
            open.lineComplete = line.lineComplete || TranscriptSentenceBreak::endsAtSentenceBoundary(open.text, liveSentenceMinWords);
            if (open == lines.back())
                return false;
            lines.back() = std::move(open);
        } else {
            lines.push_back(liveLineToAdd(line, source, timelineOffset));
        }
        changed = lines.size() - 1;
        return true;
    });
    return changed;
}

TranscriptionLine LiveLineAssembly::liveLineToAdd(const TranscriptionLine& line, AudioSource source, double offset)
{
    auto added = line;
    if (line.timelineStartSeconds) {
        double start = offset + *line.timelineStartSeconds;
        if (!std::isfinite(start) || start < 0)
            start = 0;
        const double end = offset + line.timelineEndSeconds.value_or(*line.timelineStartSeconds);
        added.timelineStartSeconds = start;
        added.timelineEndSeconds = std::isnan(end) ? start : std::max(start, end);
    }
    added.source = source;
    added.lineComplete = line.lineComplete || TranscriptSentenceBreak::endsAtSentenceBoundary(line.text, liveSentenceMinWords);
    return added;
}

void LiveLineAssembly::completeOpenLines()
{
    const auto before = transcriptVersions();
    auto expected = before;
    std::vector<CombinedTranscriptOrder::Tail> tails;
    for (const auto source : {AudioSource::microphone, AudioSource::systemAudio}) {
        auto& transcript = values_.transcriptOf(source);
        const auto size = transcript.get().size();
        const bool completed = !transcript.get().empty() && !transcript.get().back().lineComplete;
        transcript.update([completed](std::vector<TranscriptionLine>& lines) {
            if (completed) {
                lines.back().lineComplete = true;
                lines.back().text = TranscriptWhitespace::normalize(lines.back().text);
            }
            return completed;
        });
        if (completed) {
            tails.push_back({source, size - 1, size});
            ++expected[source == AudioSource::systemAudio ? 1 : 0];
        }
    }
    follow({tails, combinedOrder_.madeAt(before) && transcriptVersions() == expected});
}

void LiveLineAssembly::updateCombinedTranscript()
{
    changeCombined([this](std::vector<TranscriptionLine>& combined) {
        auto made = combinedOrder_.combine(values_.microphoneTranscript.get(), values_.systemAudioTranscript.get());
        if (made == combined)
            return false;
        combined = std::move(made);
        return true;
    });
}

void LiveLineAssembly::follow(const Joined& joined)
{
    const auto& tails = joined.tails;
    bool followed = false;
    if (joined.inStep)
        changeCombined([&](std::vector<TranscriptionLine>& combined) {
            followed = combinedOrder_.follow(tails, values_.microphoneTranscript.get(), values_.systemAudioTranscript.get(),
                                            combined);
            return followed && std::ranges::any_of(tails, [this](const CombinedTranscriptOrder::Tail& tail) {
                       return tail.from < values_.transcriptOf(tail.source).get().size();
                   });
        });
    if (!followed)
        updateCombinedTranscript();
}

// The versions are taken around the change, so one that an observer makes meanwhile is not taken
// for this one.
void LiveLineAssembly::changeCombined(const std::function<bool(std::vector<TranscriptionLine>&)>& change)
{
    auto versions = transcriptVersions();
    const auto before = versions[2];
    values_.transcriptionLines.update(change);
    versions[2] = before + (values_.transcriptionLines.version() != before ? 1 : 0);
    combinedOrder_.remember(versions);
}

} // namespace nuvlo::meeting
