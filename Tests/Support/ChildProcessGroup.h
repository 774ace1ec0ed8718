// A child process in a process group of its own. The whole group is killed and reaped when the
// object goes, so nothing a test starts (a script, the stand-in backend) outlives the test. The
// test process becomes a subreaper, so the group's orphans are reaped here too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace nuvlo::testing {

class ChildProcessGroup {
public:
    ChildProcessGroup(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~ChildProcessGroup();
    ChildProcessGroup(const ChildProcessGroup&) = delete;
    ChildProcessGroup& operator=(const ChildProcessGroup&) = delete;

    pid_t pid() const { return pid_; }
    // Kills the group's first process alone and reaps it; the others stay.
    void killLeader();

private:
    pid_t pid_ = -1;
    bool leaderReaped_ = false;
};

} // namespace nuvlo::testing
