// The wait before a live socket's next reconnection attempt: 1, 2, 4, 8, then 10 s.
#pragma once

namespace nuvlo::meeting {

struct ReconnectBackoffPolicy {
    static double delaySeconds(int attempt);
};

} // namespace nuvlo::meeting
