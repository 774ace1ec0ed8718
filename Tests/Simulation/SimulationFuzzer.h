// The simulator under libFuzzer: the input's bytes choose the steps (an event and its number per
// step) instead of a seed. A run that breaks a rule that fails runs is a crash: the rule's message
// and the steps, as a test, go to standard error before the abort.
#pragma once

#include "Fuzz/FuzzInput.h"

namespace nuvlo::fuzz {

class SimulationFuzzer {
public:
    void run(Input input);
};

} // namespace nuvlo::fuzz
