// The backend's list of custom themes, in its order: the answer to listing and to creating one.
#pragma once

#include <vector>

#include "Models/CustomAppearanceTheme.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CustomAppearanceThemesResponse {
    std::vector<CustomAppearanceTheme> themes;

    static constexpr auto fields()
    {
        return json::fields(json::required("themes", &CustomAppearanceThemesResponse::themes));
    }
};

} // namespace nuvlo
