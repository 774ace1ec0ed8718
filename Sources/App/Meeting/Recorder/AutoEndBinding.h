// What a detected meeting's start binds its recording to: the application whose meeting end stops
// it, or the first application reported for it. It takes effect only once the recording runs, so a
// start that is refused or fails leaves the next recording bound to nothing.
#pragma once

#include <optional>
#include <string>

namespace nuvlo::meeting {

struct AutoEndBinding {
    std::optional<std::string> bundleID;
    bool awaitsSource = false;
};

} // namespace nuvlo::meeting
