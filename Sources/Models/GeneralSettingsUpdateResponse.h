// The backend's answer to a change of the general settings.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Models/GeneralSettings.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct GeneralSettingsUpdateResponse {
    std::string status{};
    GeneralSettings updatedSettings{};
    std::string message{};

    static GeneralSettingsUpdateResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const GeneralSettingsUpdateResponse&, const GeneralSettingsUpdateResponse&) = default;
};

} // namespace nuvlo
