// Colour values: fixed sRGB colours and the system's adaptive colours, which follow the
// appearance they are drawn under.
#pragma once

#include <variant>

namespace nuvlo::platform {

struct ColorComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const ColorComponents&) const = default;
};

enum class SystemColor { text, tertiaryLabel, controlBackground };

class Color {
public:
    static Color sRGB(double red, double green, double blue, double alpha = 1)
    {
        return Color(ColorComponents{red, green, blue, alpha});
    }
    static Color system(SystemColor color) { return Color(color); }

    bool operator==(const Color&) const = default;

private:
    using Value = std::variant<ColorComponents, SystemColor>;
    explicit Color(Value value)
        : value_(value)
    {
    }

    Value value_;
};

} // namespace nuvlo::platform
