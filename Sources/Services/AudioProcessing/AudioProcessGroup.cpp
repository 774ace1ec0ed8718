#include "Services/AudioProcessing/AudioProcessGroup.h"

#include <algorithm>

#include "Services/AudioProcessing/LocalizedStandardOrder.h"

namespace nuvlo::audio {

void sortByName(std::vector<AudioProcess>& processes)
{
    const LocalizedStandardOrder order;
    std::stable_sort(processes.begin(), processes.end(),
                     [&order](const AudioProcess& a, const AudioProcess& b) { return order.less(a.name, b.name); });
}

std::vector<AudioProcessGroup> AudioProcessGroup::groups(const std::vector<AudioProcess>& processes)
{
    std::vector<AudioProcess> active;
    std::vector<AudioProcessGroup> kinds;
    for (const auto& process : processes) {
        if (process.audioActive) {
            active.push_back(process);
            continue;
        }
        const auto id = rawText(process.kind);
        auto group = std::find_if(kinds.begin(), kinds.end(), [&id](const auto& group) { return group.id == id; });
        if (group == kinds.end())
            group = kinds.insert(kinds.end(),
                                 AudioProcessGroup{id, process.kind == AudioProcess::Kind::app ? "Apps" : "Processes", {}});
        group->processes.push_back(process);
    }
    sortByName(active);
    const LocalizedStandardOrder order;
    std::stable_sort(kinds.begin(), kinds.end(),
                     [&order](const auto& a, const auto& b) { return order.less(a.title, b.title); });
    std::vector<AudioProcessGroup> result;
    if (!active.empty())
        result.push_back(AudioProcessGroup{"active-audio", "Currently Producing Audio", std::move(active)});
    for (auto& group : kinds)
        result.push_back(std::move(group));
    return result;
}

} // namespace nuvlo::audio
