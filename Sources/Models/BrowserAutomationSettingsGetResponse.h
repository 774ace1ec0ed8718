// The backend's answer to reading the browser automation settings.
#pragma once

#include "Models/BrowserAutomationSettings.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct BrowserAutomationSettingsGetResponse {
    BrowserAutomationSettings settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("settings", &BrowserAutomationSettingsGetResponse::settings));
    }
};

} // namespace nuvlo
