#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area assistantArea()
{
    return {"assistant", {}, {}, {}};
}

} // namespace nuvlo::simulation
