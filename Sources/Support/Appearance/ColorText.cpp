#include "Support/Appearance/ColorText.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Platform/ColorSystem.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

namespace {

double clamped(double channel) { return std::isfinite(channel) ? std::clamp(channel, 0.0, 1.0) : 0.0; }

int byte(double channel) { return static_cast<int>(clamped(channel) * 255); }

} // namespace

std::string ColorText::hex(const platform::ColorComponents& c)
{
    return fmt::format("#{:02X}{:02X}{:02X}", byte(c.red), byte(c.green), byte(c.blue));
}

std::string ColorText::rgba(const platform::ColorComponents& c)
{
    return fmt::format("rgba({}, {}, {}, {:.3f})", byte(c.red), byte(c.green), byte(c.blue), clamped(c.alpha));
}

std::string ColorText::rgbTriplet(const platform::ColorComponents& c)
{
    return fmt::format("{}, {}, {}", byte(c.red), byte(c.green), byte(c.blue));
}

std::optional<platform::ColorComponents> ColorText::componentsUnder(const platform::Color& color,
                                                                    platform::Appearance appearance)
{
    std::optional<platform::ColorComponents> components;
    platform::environment().colors->performAsCurrentDrawingAppearance(appearance,
                                                                      [&] { components = color.components(); });
    return components;
}

} // namespace nuvlo
