// A recording part's index as the records store it and the live socket and the grouped merge take
// it: 0 for a meeting's first part, at most the largest `int`. A stored index outside that range is
// no index the client can use.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "Models/MeetingMember.h"

namespace nuvlo::meeting {

struct RecordingPartIndex {
    static constexpr int largest = std::numeric_limits<int>::max();

    // `stored` when it lies within the range; none otherwise.
    static std::optional<int> of(std::int64_t stored);
    // The part recorded after `members`: one past the largest index among those that have one, 1
    // when none has. None when an index lies outside the range or is the largest: no part follows.
    static std::optional<int> next(const std::vector<MeetingMember>& members);
};

} // namespace nuvlo::meeting
