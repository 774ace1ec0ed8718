#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

Area voiceAndDictationArea()
{
    return {"voice and dictation", {}, {}, {}};
}

} // namespace nuvlo::simulation
