#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area connectionsAndModelsArea()
{
    return {"connections and models", {}, {}, {}};
}

} // namespace nuvlo::simulation
