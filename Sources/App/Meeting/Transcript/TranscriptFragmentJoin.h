// Joins two pieces of a live line: a space between them unless one side already has white
// space or the next piece begins with punctuation that belongs to the previous word.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct TranscriptFragmentJoin {
    static std::string join(const std::string& previous, const std::string& next);
};

} // namespace nuvlo::meeting
