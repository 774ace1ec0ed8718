// A colour of text: one of the system's named colours, which follow the appearance, or a fixed
// colour given by its components (0 to 1).
#pragma once

#include <variant>

namespace nuvlo {

enum class SystemColor { text, tertiaryLabel, controlBackground };

struct ColorComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const ColorComponents&) const = default;
};

struct Color {
    std::variant<SystemColor, ColorComponents> value = SystemColor::text;

    static Color system(SystemColor color) { return {color}; }
    static Color components(double red, double green, double blue, double alpha = 1)
    {
        return {ColorComponents{red, green, blue, alpha}};
    }
    bool operator==(const Color&) const = default;
};

} // namespace nuvlo
