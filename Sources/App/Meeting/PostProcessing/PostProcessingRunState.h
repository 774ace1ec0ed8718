// The one post-processing run of the process: its sources and how far it got. Main executor only.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/Meeting/Transcript/AudioSource.h"

namespace nuvlo::meeting {

struct PostProcessingRunState {
    std::vector<std::string> processingMeetingIds;
    std::set<std::string> completedMeetingIds;
    // Sources whose live lines the run's first partial lines replaced.
    std::set<AudioSource> partialStartedSources;
    double aggregateTotalSeconds = 0;
    double completedTrackSeconds = 0;
    double currentTrackDurationSeconds = 0;
    // The members of a grouped meeting: reloaded at the end, not updated from the stream.
    bool isGroupedReloadRun = false;
    std::optional<AudioSource> currentProcessingSource;

    // Throws std::logic_error off the thread that first asked.
    static PostProcessingRunState& shared();
    // Back to no run, keeping the source of the open stream.
    void reset();
};

} // namespace nuvlo::meeting
