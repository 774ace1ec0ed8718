#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area agentTasksArea()
{
    return {"agent tasks", {}, {}, {}};
}

} // namespace nuvlo::simulation
