// One model the user can choose for processing captured activity or memories: local models run on
// this machine, the others at a cloud provider.
#pragma once

#include <string>

namespace nuvlo {

struct ActivityCaptureModelInfo {
    std::string id;
    std::string displayName;
    std::string provider;
    bool isLocal = false;

    friend bool operator==(const ActivityCaptureModelInfo&, const ActivityCaptureModelInfo&) = default;
};

} // namespace nuvlo
