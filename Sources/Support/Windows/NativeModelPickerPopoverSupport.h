// The native model-picker popovers of the pages: their size, where they open, and a frame that
// matches the theme.
#pragma once

#include <cstddef>
#include <memory>

#include "Platform/Color.h"
#include "Platform/Geometry.h"
#include "Platform/Popover.h"

namespace nuvlo::platform {
class View;
}

namespace nuvlo {

struct NativeModelPickerPopoverSupport {
    static constexpr double width = 210;

    // 28 points an option and 34 more, from 70 to 260.
    static double height(std::size_t options);
    // A transient popover sized for `options` rows, dark when the pages' colour scheme is.
    static std::shared_ptr<platform::Popover> makePopover(std::size_t options);
    // The rectangle of `view` to show at, for the page's `pageRect` (origin top left): 1 × 1 at
    // the pointer while the view is in a window, where the user clicked.
    static platform::Rect anchor(const platform::View& view, const platform::Rect& pageRect);
    // Paints the shown popover's frame with `color`, below its content; does nothing when the
    // popover is not shown.
    static void paintFrameBackground(const platform::Popover& popover, const platform::Color& color);
};

} // namespace nuvlo
