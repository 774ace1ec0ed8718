// The system's colour values: the light and dark values of its adaptive colours, and the
// appearance that adaptive colours resolve under while something draws. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include "Platform/Appearance.h"
#include "Platform/Color.h"

namespace nuvlo::platform {

class ColorSystem {
public:
    virtual ~ColorSystem() = default;

    // The sRGB value of an adaptive colour under `appearance`; none when the system has none.
    virtual std::optional<ColorComponents> systemColor(SystemColor color, Appearance appearance) const = 0;

    // The application's own appearance outside any drawing block.
    virtual Appearance currentDrawingAppearance() const = 0;
    // Runs `block` at once, with `appearance` as the current drawing appearance meanwhile.
    virtual void performAsCurrentDrawingAppearance(Appearance appearance, const std::function<void()>& block) = 0;
};

} // namespace nuvlo::platform
