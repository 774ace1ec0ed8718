// A feature's share of the catalogue: what its backend keeps before a run starts, the events that
// act on it and the rules of what the person meant there. Each area lives in a file of its own
// under Areas/; the catalogue and the rules are the core ones and every area's.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "Simulation/Simulation.h"

namespace nuvlo::simulation {

struct Area {
    std::string_view name;
    // Scripts the backend's records and routes the area's events rely on; run once per client.
    std::function<void(SimulatedClient&)> seed;
    std::vector<Event> events;
    std::vector<Invariant> rules;
};

Area meetingsArea();
Area meetingDetectionArea();
Area agentTasksArea();
Area connectionsAndModelsArea();
Area settingsPanesArea();
Area voiceAndDictationArea();
Area assistantArea();
Area runtimeArea();

const std::vector<Area>& areas();

} // namespace nuvlo::simulation
