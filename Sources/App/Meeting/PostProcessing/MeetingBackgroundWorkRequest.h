// One piece of background work on a recorder's meetings: a post-processing run or an analysis.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct MeetingBackgroundWorkRequest {
    enum class Kind { postProcessing, analysis };
    Kind kind = Kind::postProcessing;
    // The post-processing operation ("transcribe", "diarize" or "both"); empty for an analysis.
    std::string operation{};
    bool startedAutomatically = false;
    bool operator==(const MeetingBackgroundWorkRequest&) const = default;
};

} // namespace nuvlo::meeting
