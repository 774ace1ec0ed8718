// The backend's answer to a change of the activity-capture settings.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Models/ActivityCaptureSettingsData.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ActivityCaptureSettingsUpdateResponse {
    std::string status{};
    ActivityCaptureSettingsData updatedSettings{};
    std::optional<std::string> message{};

    static ActivityCaptureSettingsUpdateResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ActivityCaptureSettingsUpdateResponse&, const ActivityCaptureSettingsUpdateResponse&) = default;
};

} // namespace nuvlo
