#include "Platform/Headless/HeadlessColorSystem.h"

namespace nuvlo::platform::headless {

namespace {

constexpr ColorComponents bytes(int red, int green, int blue, double alpha = 1)
{
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

} // namespace

std::optional<ColorComponents> HeadlessColorSystem::systemColor(SystemColor color, Appearance appearance) const
{
    const bool dark = appearance == Appearance::darkAqua;
    switch (color) {
    case SystemColor::secondaryLabel:
        return dark ? bytes(255, 255, 255, 0.55) : bytes(0, 0, 0, 0.5);
    case SystemColor::gray:
        return dark ? bytes(152, 152, 157) : bytes(142, 142, 147);
    case SystemColor::controlBackground:
        return dark ? bytes(30, 30, 30) : bytes(255, 255, 255);
    case SystemColor::textBackground:
        return dark ? bytes(30, 30, 30) : bytes(255, 255, 255);
    case SystemColor::separator:
        return dark ? bytes(255, 255, 255, 0.1) : bytes(0, 0, 0, 0.1);
    case SystemColor::text:
        return dark ? bytes(255, 255, 255) : bytes(0, 0, 0);
    case SystemColor::tertiaryLabel:
        return dark ? bytes(255, 255, 255, 0.25) : bytes(0, 0, 0, 0.26);
    case SystemColor::blue:
        return dark ? bytes(10, 132, 255) : bytes(0, 122, 255);
    }
    return std::nullopt;
}

Appearance HeadlessColorSystem::currentDrawingAppearance() const
{
    return drawing_.empty() ? appearance_ : drawing_.back();
}

void HeadlessColorSystem::performAsCurrentDrawingAppearance(Appearance appearance, const std::function<void()>& block)
{
    drawing_.push_back(appearance);
    try {
        block();
    } catch (...) {
        drawing_.pop_back();
        throw;
    }
    drawing_.pop_back();
}

} // namespace nuvlo::platform::headless
