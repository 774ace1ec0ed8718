// The system's adaptive colours with fixed light and dark values, and the drawing appearance
// as a stack of blocks. Tests switch the application's own appearance with setAppearance().
#pragma once

#include <vector>

#include "Platform/ColorSystem.h"

namespace nuvlo::platform::headless {

class HeadlessColorSystem final : public ColorSystem {
public:
    std::optional<ColorComponents> systemColor(SystemColor color, Appearance appearance) const override;
    Appearance currentDrawingAppearance() const override;
    void performAsCurrentDrawingAppearance(Appearance appearance, const std::function<void()>& block) override;

    void setAppearance(Appearance appearance) { appearance_ = appearance; }

private:
    Appearance appearance_ = Appearance::aqua;
    std::vector<Appearance> drawing_;
};

} // namespace nuvlo::platform::headless
