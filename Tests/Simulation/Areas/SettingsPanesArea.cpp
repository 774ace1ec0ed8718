#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area settingsPanesArea()
{
    return {"settings panes", {}, {}, {}};
}

} // namespace nuvlo::simulation
