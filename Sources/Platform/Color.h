// Colour values: fixed sRGB colours, the system's adaptive colours (a light and a dark value,
// resolved under the current drawing appearance) and pattern colours, which have no sRGB form.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace nuvlo::platform {

struct ColorComponents {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const ColorComponents&) const = default;
};

enum class SystemColor { secondaryLabel, gray, controlBackground, textBackground, separator, text, tertiaryLabel, blue };

class Color {
public:
    static Color sRGB(double red, double green, double blue, double alpha = 1);
    static Color system(SystemColor color);
    // A colour that paints an image; it converts to no colour space.
    static Color pattern(std::string imageName);

    // The red, green, blue and alpha in sRGB, resolved under the installed platform's current
    // drawing appearance; none when the colour cannot be converted.
    std::optional<ColorComponents> components() const;

    bool operator==(const Color&) const = default;

private:
    struct Pattern {
        std::string imageName;
        bool operator==(const Pattern&) const = default;
    };
    using Value = std::variant<ColorComponents, SystemColor, Pattern>;
    explicit Color(Value value) : value_(std::move(value)) {}

    Value value_;
};

} // namespace nuvlo::platform
