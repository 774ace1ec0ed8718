// The least of line assembly: live lines appended to their source's list, the last line marked
// complete after a quiet 1.5 s, the combined list rebuilt after every change.
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Runtime/Sleep.h"

namespace nuvlo::meeting {

namespace {

// Runs of white space as one space, none at either end.
std::string liveLineWhitespaceNormalized(const std::string& text)
{
    std::vector<std::string> words;
    const auto trimmed = boost::algorithm::trim_copy(text);
    boost::algorithm::split(words, trimmed, boost::algorithm::is_space(), boost::algorithm::token_compress_on);
    return boost::algorithm::join(words, " ");
}

void completeLastLine(runtime::Observable<std::vector<TranscriptionLine>>& transcript)
{
    if (transcript.get().empty() || transcript.get().back().lineComplete)
        return;
    auto lines = transcript.get();
    lines.back().lineComplete = true;
    lines.back().text = liveLineWhitespaceNormalized(lines.back().text);
    transcript.set(std::move(lines));
}

} // namespace

void LiveTranscriptionViewModel::appendLiveLines(const std::vector<TranscriptionLine>& lines, AudioSource source)
{
    if (lines.empty())
        return;
    auto& transcript = source == AudioSource::microphone ? microphoneTranscript : systemAudioTranscript;
    auto updated = transcript.get();
    for (auto line : lines) {
        if (!line.source)
            line.source = source;
        updated.push_back(std::move(line));
    }
    transcript.set(std::move(updated));
    updateCombinedTranscript();
    if (globalLineBreakTimer_)
        tasks_.cancel(*globalLineBreakTimer_);
    globalLineBreakTimer_ = tasks_.spawn("line completion", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(std::chrono::milliseconds(1500)))
            co_return;
        if (auto self = weak.lock()) {
            completeLastLine(self->microphoneTranscript);
            completeLastLine(self->systemAudioTranscript);
            self->updateCombinedTranscript();
        }
    }(weak_from_this()));
}

void LiveTranscriptionViewModel::updateCombinedTranscript()
{
    auto combined = microphoneTranscript.get();
    const auto& systemAudio = systemAudioTranscript.get();
    combined.insert(combined.end(), systemAudio.begin(), systemAudio.end());
    transcriptionLines.set(std::move(combined));
}

} // namespace nuvlo::meeting
