// The page asks for the native colour panel for one of the four user colours, showing its colour.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <boost/json/object.hpp>

#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo {

// The processing colours have no picker.
enum class ReactAppearanceColorPickerField { background, primary, secondary, text };

constexpr std::array<json::RawCase<ReactAppearanceColorPickerField>, 4> rawCases(ReactAppearanceColorPickerField)
{
    return {{{ReactAppearanceColorPickerField::background, "background"},
             {ReactAppearanceColorPickerField::primary, "primary"},
             {ReactAppearanceColorPickerField::secondary, "secondary"},
             {ReactAppearanceColorPickerField::text, "text"}}};
}

struct ReactAppearanceColorPickerRequest {
    ReactAppearanceColorPickerField field = ReactAppearanceColorPickerField::background;
    double red = 0;
    double green = 0;
    double blue = 0;

    // From the message itself: "fieldId" one of the four raw texts, and "red", "green", "blue"
    // finite numbers from 0 to 1.
    static std::optional<ReactAppearanceColorPickerRequest> fromRaw(const boost::json::object& raw);
};

} // namespace nuvlo
