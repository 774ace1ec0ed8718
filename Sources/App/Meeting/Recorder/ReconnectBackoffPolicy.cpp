#include "App/Meeting/Recorder/ReconnectBackoffPolicy.h"

#include <algorithm>
#include <cmath>

namespace nuvlo::meeting {

double ReconnectBackoffPolicy::delaySeconds(int attempt)
{
    if (attempt <= 0)
        return 0;
    return std::min(10.0, std::pow(2.0, std::min(attempt, 6) - 1));
}

} // namespace nuvlo::meeting
