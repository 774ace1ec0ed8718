// The backend's general settings.
#pragma once

#include <functional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct GeneralSettings {
    bool hasCompletedOnboarding = false;
    std::string dateDisplayStyle = "relative";

    static GeneralSettings decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const GeneralSettings&, const GeneralSettings&) = default;
};

} // namespace nuvlo

template <>
struct std::hash<nuvlo::GeneralSettings> {
    std::size_t operator()(const nuvlo::GeneralSettings& settings) const noexcept;
};
