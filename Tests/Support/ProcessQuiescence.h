// Tells when nothing in this process but the caller, and nothing it started, is running: every
// other thread asleep (on a socket, a pipe, a condition, the clock's posted work already done)
// and every child process asleep. Only then may virtual time move without racing real work.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>

#include "Support/ProcFileReader.h"

namespace nuvlo::testing {

class ProcessQuiescence {
public:
    // Two looks with a short pause between them: true when every other thread slept through
    // both without once being switched in, and no child process ran at either look.
    bool holds();
    // What was running at the last look that failed, for the test's failure message.
    const std::string& lastBusy() const { return lastBusy_; }

private:
    struct Look {
        bool asleep = true;
        std::map<pid_t, unsigned long long> switches; // per thread of this process
    };
    Look look();

    ProcFileReader files_;
    std::string lastBusy_;
};

} // namespace nuvlo::testing
