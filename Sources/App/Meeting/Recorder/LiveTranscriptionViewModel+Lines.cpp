// Live line assembly: each piece joins its source's open line until a sentence ends, the backend
// completes it or 1.5 s pass without an update; the combined list is rebuilt in time order after
// every change.
#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/regex.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/TranscriptFragmentJoin.h"
#include "App/Meeting/Recorder/TranscriptSentenceBreak.h"
#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"
#include "Platform/Runtime/Sleep.h"

namespace nuvlo::meeting {

namespace {

constexpr int liveSentenceMinWords = 5;

struct WhitespaceRule {
    std::unique_ptr<icu::RegexPattern> pattern;
    icu::UnicodeString replacement;
};

// Compiled once; a pattern is shared by threads, each call makes its own matcher.
const std::vector<WhitespaceRule>& whitespaceRules()
{
    static const auto rules = [] {
        std::vector<WhitespaceRule> compiled;
        for (const auto& [pattern, replacement] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"  +", " "},
                 {R"( +([,.!?;:)\]}]))", "$1"},
                 {R"(([,.!?;:])([A-Za-z0-9]))", "$1 $2"},
                 {R"(([\(\[{]) +)", "$1"},
                 {R"(^[ \t]+|[ \t]+$)", ""},
             }) {
            UErrorCode status = U_ZERO_ERROR;
            UParseError parseError;
            std::unique_ptr<icu::RegexPattern> regex(
                icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
            if (U_FAILURE(status))
                throw std::logic_error(std::string("bad whitespace pattern: ") + pattern);
            compiled.push_back({std::move(regex), icu::UnicodeString::fromUTF8(replacement)});
        }
        return compiled;
    }();
    return rules;
}

std::optional<double> combinedSortKey(const TranscriptionLine& line)
{
    if (line.timelineStartSeconds)
        return line.timelineStartSeconds;
    if (line.start)
        return LiveTranscriptionViewModel::timeStringToSeconds(*line.start);
    return std::nullopt;
}

} // namespace

void LiveTranscriptionViewModel::completeOpenLine(runtime::Observable<std::vector<TranscriptionLine>>& transcript)
{
    if (transcript.get().empty() || transcript.get().back().lineComplete)
        return;
    auto lines = transcript.get();
    lines.back().lineComplete = true;
    lines.back().text = normalizeWhitespace(lines.back().text);
    transcript.set(std::move(lines));
}

std::string LiveTranscriptionViewModel::normalizeWhitespace(const std::string& text)
{
    auto unicode = icu::UnicodeString::fromUTF8(text);
    for (const auto& rule : whitespaceRules()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(rule.pattern->matcher(unicode, status));
        if (U_FAILURE(status))
            continue;
        auto replaced = matcher->replaceAll(rule.replacement, status);
        if (U_SUCCESS(status))
            unicode = std::move(replaced);
    }
    std::string result;
    unicode.toUTF8String(result);
    return result;
}

void LiveTranscriptionViewModel::appendLiveLines(const std::vector<TranscriptionLine>& lines, AudioSource source)
{
    if (lines.empty())
        return;
    if (globalLineBreakTimer_)
        tasks_.cancel(*globalLineBreakTimer_);
    for (const auto& line : lines)
        appendOneLiveLine(line, source);
    globalLineBreakTimer_ = tasks_.spawn("line completion", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(std::chrono::milliseconds(1500)))
            co_return;
        if (auto self = weak.lock()) {
            self->completeOpenLine(self->microphoneTranscript);
            self->completeOpenLine(self->systemAudioTranscript);
            self->updateCombinedTranscript();
        }
    }(weak_from_this()));
    updateCombinedTranscript();
}

void LiveTranscriptionViewModel::appendOneLiveLine(const TranscriptionLine& line, AudioSource source)
{
    auto& transcript = source == AudioSource::systemAudio ? systemAudioTranscript : microphoneTranscript;
    auto updated = transcript.get();
    if (!updated.empty() && !updated.back().lineComplete) {
        auto& open = updated.back();
        open.text = normalizeWhitespace(TranscriptFragmentJoin::join(open.text, line.text));
        open.source = source;
        open.lineComplete = line.lineComplete || TranscriptSentenceBreak::endsAtSentenceBoundary(open.text, liveSentenceMinWords);
        transcript.set(std::move(updated));
        return;
    }
    auto added = line;
    if (line.timelineStartSeconds) {
        const double offset = resumeTimelineOffsetSeconds;
        double start = offset + *line.timelineStartSeconds;
        if (!std::isfinite(start) || start < 0)
            start = 0;
        const double end = offset + line.timelineEndSeconds.value_or(*line.timelineStartSeconds);
        added.timelineStartSeconds = start;
        added.timelineEndSeconds = std::isnan(end) ? start : std::max(start, end);
    }
    added.source = source;
    added.lineComplete = line.lineComplete || TranscriptSentenceBreak::endsAtSentenceBoundary(line.text, liveSentenceMinWords);
    updated.push_back(std::move(added));
    transcript.set(std::move(updated));
}

void LiveTranscriptionViewModel::updateCombinedTranscript()
{
    auto combined = microphoneTranscript.get();
    const auto& systemAudio = systemAudioTranscript.get();
    combined.insert(combined.end(), systemAudio.begin(), systemAudio.end());
    TranscriptTimelineSplice::sortByKey(combined, combinedSortKey);
    transcriptionLines.set(std::move(combined));
}

} // namespace nuvlo::meeting
