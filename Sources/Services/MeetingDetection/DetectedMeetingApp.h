// An application that uses the microphone and plays audio at the same time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DetectedMeetingApp {
    std::string name;
    // The parent application's identifier, not a helper's.
    std::string bundleID;
    // -1 when it could not be read.
    std::int32_t pid = -1;
    std::optional<std::string> windowTitle;

    static constexpr auto fields()
    {
        using T = DetectedMeetingApp;
        return json::fields(json::required("name", &T::name), json::required("bundle_id", &T::bundleID),
                            json::required("pid", &T::pid), json::optional("window_title", &T::windowTitle));
    }
};

} // namespace nuvlo
