#include "Simulation/SimulationFuzzer.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "Simulation/Simulation.h"

namespace nuvlo::fuzz {

void SimulationFuzzer::run(Input input)
{
    const auto steps = simulation::stepsOf(input);
    const auto run = simulation::simulate(steps, {}, simulation::fuzzInputSettleBudget);
    if (!run.failure)
        return;
    std::fputs(fmt::format("breaks \"{}\": {}\n{}", run.failure->invariant, run.failure->message, simulation::asTest(steps, run)).c_str(),
               stderr);
    std::abort();
}

} // namespace nuvlo::fuzz
