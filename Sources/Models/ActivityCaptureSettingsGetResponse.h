// The backend's answer to a read of the activity-capture settings.
#pragma once


#include <boost/json/value.hpp>

#include "Models/ActivityCaptureSettingsData.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ActivityCaptureSettingsGetResponse {
    ActivityCaptureSettingsData settings{};

    static ActivityCaptureSettingsGetResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ActivityCaptureSettingsGetResponse&, const ActivityCaptureSettingsGetResponse&) = default;
};

} // namespace nuvlo
