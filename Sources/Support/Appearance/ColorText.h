// Colours as pages take them: "#RRGGBB", "rgba(r, g, b, a)" and "r, g, b". Each channel is clamped
// to 0…1 (one that is not finite counts as 0) before it is scaled to 255 and truncated, here alone,
// so every form of a colour shows the same channels whatever its components hold.
#pragma once

#include <optional>
#include <string>

#include "Platform/Appearance.h"
#include "Platform/Color.h"

namespace nuvlo {

struct ColorText {
    static std::string hex(const platform::ColorComponents& components);
    static std::string rgba(const platform::ColorComponents& components);
    static std::string rgbTriplet(const platform::ColorComponents& components);
    // The colour's sRGB components with `appearance` as the drawing appearance.
    static std::optional<platform::ColorComponents> componentsUnder(const platform::Color& color,
                                                                    platform::Appearance appearance);
};

} // namespace nuvlo
