// A partial update of the general settings: only the fields present are sent.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct GeneralSettingsUpdate {
    std::optional<bool> hasCompletedOnboarding;
    std::optional<std::string> dateDisplayStyle;

    static GeneralSettingsUpdate decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const GeneralSettingsUpdate&, const GeneralSettingsUpdate&) = default;
};

} // namespace nuvlo
