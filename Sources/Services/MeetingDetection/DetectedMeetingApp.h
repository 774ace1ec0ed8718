// An application that uses the microphone and plays audio at the same time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nuvlo {

struct DetectedMeetingApp {
    std::string name;
    // The parent application's identifier, not a helper's.
    std::string bundleID;
    // -1 when it could not be read.
    std::int32_t pid = -1;
    std::optional<std::string> windowTitle;

    bool operator==(const DetectedMeetingApp&) const = default;
};

} // namespace nuvlo
