#include "App/Meeting/Transcript/GroupedTranscriptMerge.h"

#include <chrono>
#include <map>

#include <fmt/format.h>

namespace nuvlo::meeting {

namespace {

void shiftTimeline(std::optional<double>& seconds, std::optional<std::string>& text, double offset)
{
    if (!seconds)
        return;
    *seconds += offset;
    text = fmt::format("{:.2f}", *seconds);
}

} // namespace

GroupedTranscriptMerge::Result GroupedTranscriptMerge::merge(const std::vector<MemberInput>& members)
{
    std::map<int, runtime::WallTime> earliest;
    for (const auto& member : members) {
        if (!member.startDate)
            continue;
        auto [at, inserted] = earliest.emplace(member.recordingPartIndex, *member.startDate);
        if (!inserted && *member.startDate < at->second)
            at->second = *member.startDate;
    }
    Result result;
    for (const auto& member : members) {
        double offset = 0;
        if (member.startDate)
            if (auto base = earliest.find(member.recordingPartIndex); base != earliest.end())
                offset = std::max(0.0, std::chrono::duration<double>(*member.startDate - base->second).count());
        auto& into = member.source == AudioSource::systemAudio ? result.systemAudio : result.microphone;
        for (auto line : member.lines) {
            if (offset != 0) {
                shiftTimeline(line.timelineStartSeconds, line.start, offset);
                shiftTimeline(line.timelineEndSeconds, line.end, offset);
            }
            into.push_back(std::move(line));
        }
    }
    return result;
}

} // namespace nuvlo::meeting
