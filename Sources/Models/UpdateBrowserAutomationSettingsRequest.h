// A partial update of the browser automation settings: only the fields set are sent.
#pragma once

#include <optional>

#include <boost/json/value.hpp>

#include "Models/BrowserAutomationSettings.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct UpdateBrowserAutomationSettingsRequest {
    std::optional<BrowserSensitiveFillPolicy> sensitiveFillPolicy;
    std::optional<BrowserForegroundControlPolicy> foregroundControlPolicy;
    std::optional<BrowserAutomationSessionMode> defaultSessionMode;
    std::optional<BrowserPreferredUserBrowser> preferredUserBrowser;
    std::optional<bool> showActionHighlights;
    std::optional<bool> recordBrowserActionTrace;
    std::optional<bool> allowVisualFallback;

    static UpdateBrowserAutomationSettingsRequest decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const UpdateBrowserAutomationSettingsRequest&,
                           const UpdateBrowserAutomationSettingsRequest&) = default;
};

} // namespace nuvlo
