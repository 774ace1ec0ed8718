#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area meetingsArea()
{
    return {"meetings", {}, {}, {}};
}

} // namespace nuvlo::simulation
