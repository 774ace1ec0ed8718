// One cloud provider as the reasoning API-models pane lists it. `localUsingOwnApiKey` is the
// window's own choice of key source: taken from the backend the first time, then carried from
// load to load and changed only by the window.
#pragma once

#include <string>
#include <vector>

#include "Settings/Models/APIModelInfo.h"

namespace nuvlo {

struct APIProviderInfo {
    std::string id;
    std::string name;
    bool isEnabled = false;
    bool usingOwnApiKey = false;
    bool localUsingOwnApiKey = false;
    bool hasKey = false;
    std::vector<APIModelInfo> models;
};

} // namespace nuvlo
