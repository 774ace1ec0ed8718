// The backend's answer to reading the browser automation settings.
#pragma once

#include <boost/json/value.hpp>

#include "Models/BrowserAutomationSettings.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct BrowserAutomationSettingsGetResponse {
    BrowserAutomationSettings settings;

    static BrowserAutomationSettingsGetResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const BrowserAutomationSettingsGetResponse&,
                           const BrowserAutomationSettingsGetResponse&) = default;
};

} // namespace nuvlo
