// The backend's answer to an update of the browser automation settings.
#pragma once

#include <optional>
#include <string>

#include "Models/BrowserAutomationSettings.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct BrowserAutomationSettingsUpdateResponse {
    std::string status;
    BrowserAutomationSettings updatedSettings;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = BrowserAutomationSettingsUpdateResponse;
        return json::fields(json::required("status", &T::status),
                            json::required("updated_settings", &T::updatedSettings),
                            json::optional("message", &T::message));
    }

    friend bool operator==(const BrowserAutomationSettingsUpdateResponse&,
                           const BrowserAutomationSettingsUpdateResponse&) = default;
};

} // namespace nuvlo
