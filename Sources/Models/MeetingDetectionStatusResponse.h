// The call detector's state.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingDetectionStatusResponse {
    bool initialized = false;
    bool enabled = false;
    std::optional<bool> isRunning;
    std::optional<std::string> mode;
    std::optional<double> pollSeconds;
    std::optional<std::string> lastStatusMessage;

    static constexpr auto fields()
    {
        using T = MeetingDetectionStatusResponse;
        return json::fields(json::required("initialized", &T::initialized), json::required("enabled", &T::enabled),
                            json::optional("is_running", &T::isRunning), json::optional("mode", &T::mode),
                            json::optional("poll_seconds", &T::pollSeconds),
                            json::optional("last_status_message", &T::lastStatusMessage));
    }
};

} // namespace nuvlo
