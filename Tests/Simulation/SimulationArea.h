// A feature's share of the catalogue: what its backend keeps before a run starts, and the events
// that act on it. Each area lives in a file of its own under Areas/; the catalogue is the core
// events and every area's.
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
