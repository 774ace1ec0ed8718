// How the process ends once the application's run has returned.
#pragma once

#include <memory>

namespace nuvlo::runtime {
class Runtime;
}

namespace nuvlo::platform::headless {

struct HeadlessPlatform;

// The delegate and all it holds go first, while the environment their teardown uses is still
// installed; then the workers stop, finishing the work kept for them (a backup's last blocks);
// only then do the environment and the platform go.
void endProcess(std::unique_ptr<HeadlessPlatform>& platform, runtime::Runtime& runtime);

} // namespace nuvlo::platform::headless
