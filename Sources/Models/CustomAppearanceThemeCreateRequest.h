// The body that creates a custom theme: all fourteen keys every time, and no id (the backend
// assigns one).
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CustomAppearanceThemeCreateRequest {
    std::string name;
    double backgroundColorRed = 0;
    double backgroundColorGreen = 0;
    double backgroundColorBlue = 0;
    double primaryColorRed = 0;
    double primaryColorGreen = 0;
    double primaryColorBlue = 0;
    double secondaryColorRed = 0;
    double secondaryColorGreen = 0;
    double secondaryColorBlue = 0;
    double textColorRed = 0;
    double textColorGreen = 0;
    double textColorBlue = 0;
    std::string surfaceFinish;

    static constexpr auto fields()
    {
        using T = CustomAppearanceThemeCreateRequest;
        return json::fields(json::required("name", &T::name),
                            json::required("background_color_red", &T::backgroundColorRed),
                            json::required("background_color_green", &T::backgroundColorGreen),
                            json::required("background_color_blue", &T::backgroundColorBlue),
                            json::required("primary_color_red", &T::primaryColorRed),
                            json::required("primary_color_green", &T::primaryColorGreen),
                            json::required("primary_color_blue", &T::primaryColorBlue),
                            json::required("secondary_color_red", &T::secondaryColorRed),
                            json::required("secondary_color_green", &T::secondaryColorGreen),
                            json::required("secondary_color_blue", &T::secondaryColorBlue),
                            json::required("text_color_red", &T::textColorRed),
                            json::required("text_color_green", &T::textColorGreen),
                            json::required("text_color_blue", &T::textColorBlue),
                            json::required("surface_finish", &T::surfaceFinish));
    }
};

} // namespace nuvlo
