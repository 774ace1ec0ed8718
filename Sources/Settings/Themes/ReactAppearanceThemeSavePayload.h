// A save request from the themes section, after its checks: a trimmed name of 1 to 40 Unicode
// scalar values, twelve colour channels from 0 to 1, and a supported surface finish.
#pragma once

#include <optional>

#include <boost/json/object.hpp>

#include "Models/CustomAppearanceThemeCreateRequest.h"

namespace nuvlo {

struct ReactAppearanceThemeSavePayload {
    static constexpr std::size_t maximumNameLength = 40;

    CustomAppearanceThemeCreateRequest request;

    static std::optional<ReactAppearanceThemeSavePayload> fromRaw(const boost::json::object& theme);
};

} // namespace nuvlo
