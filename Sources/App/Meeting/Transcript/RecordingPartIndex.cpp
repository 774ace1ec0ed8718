#include "App/Meeting/Transcript/RecordingPartIndex.h"

#include <algorithm>
#include <utility>

namespace nuvlo::meeting {

std::optional<int> RecordingPartIndex::of(std::int64_t stored)
{
    if (stored < 0 || !std::in_range<int>(stored))
        return std::nullopt;
    return static_cast<int>(stored);
}

std::optional<int> RecordingPartIndex::next(const std::vector<MeetingMember>& members)
{
    std::optional<int> last;
    for (const auto& member : members) {
        if (!member.recordingPartIndex)
            continue;
        const auto index = of(*member.recordingPartIndex);
        if (!index)
            return std::nullopt;
        last = std::max(last.value_or(*index), *index);
    }
    if (!last)
        return 1;
    if (*last == largest)
        return std::nullopt;
    return *last + 1;
}

} // namespace nuvlo::meeting
