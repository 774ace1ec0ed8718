// The answer to starting or stopping the call detector, or dismissing its prompt.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingDetectionOperationResponse {
    bool success = false;
    std::string message;

    static constexpr auto fields()
    {
        using T = MeetingDetectionOperationResponse;
        return json::fields(json::required("success", &T::success), json::required("message", &T::message));
    }
};

} // namespace nuvlo
