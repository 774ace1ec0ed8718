#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area runtimeArea()
{
    return {"runtime", {}, {}, {}};
}

} // namespace nuvlo::simulation
