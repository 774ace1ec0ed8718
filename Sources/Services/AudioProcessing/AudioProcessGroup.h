// A titled group of audio processes, and the rule that groups a flat list for the source picker.
#pragma once

#include <string>
#include <vector>

#include "Services/AudioProcessing/AudioProcess.h"

namespace nuvlo::audio {

struct AudioProcessGroup {
    std::string id;
    std::string title;
    std::vector<AudioProcess> processes;

    // Those producing audio now, then "Apps", then "Processes"; empty groups are left out.
    static std::vector<AudioProcessGroup> groups(const std::vector<AudioProcess>& processes);

    bool operator==(const AudioProcessGroup&) const = default;
};

// Sorted by name in the file viewer's order; equal names keep their order.
void sortByName(std::vector<AudioProcess>& processes);

} // namespace nuvlo::audio
