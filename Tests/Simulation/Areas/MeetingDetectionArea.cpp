#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area meetingDetectionArea()
{
    return {"meeting detection", {}, {}, {}};
}

} // namespace nuvlo::simulation
