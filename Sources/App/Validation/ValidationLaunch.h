// What a validation session adds to the launch: once the first health probe has finished, the
// probe file says whether the backend answered it. Written once per launch. Main thread only.
#pragma once

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;

class ValidationLaunch {
public:
    // Returns at once; a task of this object probes the backend once and writes the probe.
    void configureValidationLaunch(APIClient& api);

private:
    runtime::TaskScope tasks_{"ValidationLaunch"};
};

} // namespace nuvlo
