// What hears which task chains have a detached window.
#pragma once

#include <string>
#include <vector>

namespace nuvlo {

class AgentTaskResultDetachedRootsObserver {
public:
    virtual ~AgentTaskResultDetachedRootsObserver() = default;
    virtual void updateDetachedRoots(const std::vector<std::string>& rootTaskIds) = 0;
};

} // namespace nuvlo
