#include "App/Meeting/Recorder/CombinedTranscriptOrder.h"

#include <algorithm>
#include <cmath>

#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"

namespace nuvlo::meeting {

namespace {

std::optional<double> sortKey(const TranscriptionLine& line)
{
    if (line.timelineStartSeconds)
        return line.timelineStartSeconds;
    if (line.start)
        return TranscriptTimelineSplice::parseTimeString(*line.start).value_or(0);
    return std::nullopt;
}

bool ordersWithAll(const std::optional<double>& key) { return !key || !std::isnan(*key); }

// No line from `from` on has a time that orders with nothing.
bool orderable(const std::vector<TranscriptionLine>& lines, std::size_t from)
{
    return std::all_of(lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end(),
                       [](const TranscriptionLine& line) { return ordersWithAll(sortKey(line)); });
}

} // namespace

CombinedTranscriptOrder::Lines CombinedTranscriptOrder::combine(const Lines& microphone, const Lines& systemAudio)
{
    origins_.clear();
    origins_.reserve(microphone.size() + systemAudio.size());
    for (std::size_t index = 0; index < microphone.size(); ++index)
        origins_.push_back({false, index});
    for (std::size_t index = 0; index < systemAudio.size(); ++index)
        origins_.push_back({true, index});
    const auto lineOf = [&](const Origin& origin) -> const TranscriptionLine& {
        return (origin.systemAudio ? systemAudio : microphone)[origin.index];
    };
    std::stable_sort(origins_.begin(), origins_.end(), [&](const Origin& left, const Origin& right) {
        return TranscriptTimelineSplice::keyPrecedes(sortKey(lineOf(left)), sortKey(lineOf(right)));
    });
    orderable_ = orderable(microphone, 0) && orderable(systemAudio, 0);
    Lines combined;
    combined.reserve(origins_.size());
    for (const auto& origin : origins_)
        combined.push_back(lineOf(origin));
    return combined;
}

bool CombinedTranscriptOrder::follow(const std::vector<Tail>& tails, const Lines& microphone, const Lines& systemAudio,
                                     Lines& combined)
{
    const auto sourceOf = [&](const Tail& tail) -> const Lines& {
        return tail.source == AudioSource::systemAudio ? systemAudio : microphone;
    };
    if (!orderable_ || combined.size() != origins_.size())
        return false;
    for (const auto& tail : tails) {
        const auto& lines = sourceOf(tail);
        if (!orderable(lines, tail.previousSize))
            return false;
        // A changed line keeps its time, so it is found where it stood.
        for (auto index = tail.from; index < std::min(tail.previousSize, lines.size()); ++index) {
            const Origin origin{tail.source == AudioSource::systemAudio, index};
            const auto position = positionOf(combined, lines[index], origin);
            if (position == origins_.size() || origins_[position].systemAudio != origin.systemAudio
                || origins_[position].index != index)
                return false;
        }
    }
    for (const auto& tail : tails) {
        const auto& lines = sourceOf(tail);
        const bool systemAudioLine = tail.source == AudioSource::systemAudio;
        for (auto index = tail.from; index < lines.size(); ++index) {
            const Origin origin{systemAudioLine, index};
            const auto position = positionOf(combined, lines[index], origin);
            if (index < tail.previousSize) {
                combined[position] = lines[index];
                continue;
            }
            combined.insert(combined.begin() + std::ptrdiff_t(position), lines[index]);
            origins_.insert(origins_.begin() + std::ptrdiff_t(position), origin);
        }
    }
    return true;
}

// The stable sort's order: by time, then the microphone before the system audio, then each
// source's own order.
bool CombinedTranscriptOrder::precedes(const Lines& combined, std::size_t position, const TranscriptionLine& line,
                                       Origin origin) const
{
    const auto key = sortKey(combined[position]);
    const auto lineKey = sortKey(line);
    if (TranscriptTimelineSplice::keyPrecedes(key, lineKey))
        return true;
    if (TranscriptTimelineSplice::keyPrecedes(lineKey, key))
        return false;
    const auto& other = origins_[position];
    return other.systemAudio != origin.systemAudio ? origin.systemAudio : other.index < origin.index;
}

// The place of a line in the combined order: where it stands, or where it goes when added.
std::size_t CombinedTranscriptOrder::positionOf(const Lines& combined, const TranscriptionLine& line, Origin origin) const
{
    std::size_t low = 0;
    auto high = combined.size();
    while (low < high) {
        const auto middle = low + (high - low) / 2;
        if (precedes(combined, middle, line, origin))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

} // namespace nuvlo::meeting
