// The backend's answer to GET "/settings/appearance".
#pragma once

#include <functional>
#include <string>

#include <boost/json/value.hpp>

#include "Models/AppearanceSettings.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct AppearanceSettingsResponse {
    std::string status;
    AppearanceSettings settings;

    static AppearanceSettingsResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AppearanceSettingsResponse&, const AppearanceSettingsResponse&) = default;
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::AppearanceSettingsResponse> {
    std::size_t operator()(const nuvlo::AppearanceSettingsResponse& response) const noexcept;
};
