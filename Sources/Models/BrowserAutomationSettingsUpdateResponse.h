// The backend's answer to an update of the browser automation settings.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Models/BrowserAutomationSettings.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct BrowserAutomationSettingsUpdateResponse {
    std::string status;
    BrowserAutomationSettings updatedSettings;
    std::optional<std::string> message;

    static BrowserAutomationSettingsUpdateResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const BrowserAutomationSettingsUpdateResponse&,
                           const BrowserAutomationSettingsUpdateResponse&) = default;
};

} // namespace nuvlo
