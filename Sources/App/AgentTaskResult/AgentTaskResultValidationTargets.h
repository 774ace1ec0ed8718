// What the validation menu drives of the result windows: the shared widget, the detached chain
// windows and their run state, and the local web preview windows.
#pragma once

namespace nuvlo {

struct ValidationFixtureTargets;

struct AgentTaskResultValidationTargets {
    static void bind(ValidationFixtureTargets& targets);
};

} // namespace nuvlo
