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
    // A transient popover of the picker's size for `options` rows with `content`, in the appearance
    // of the effective colour scheme, shown at `anchor` of `view` on its minimum-Y edge with its
    // frame in the user's background colour.
    static std::shared_ptr<platform::Popover> present(std::shared_ptr<platform::View> content, std::size_t options,
                                                      const platform::Rect& anchor, platform::View& view);
    // The rectangle of `view` to show at, for the page's `pageRect` (origin top left): 1 × 1 at
    // the pointer while the view is in a window, where the user clicked.
    static platform::Rect anchor(const platform::View& view, const platform::Rect& pageRect);
    // Paints the shown popover's frame with `color`, below its content; does nothing when the
    // popover is not shown.
    static void paintFrameBackground(const platform::Popover& popover, const platform::Color& color);
};

} // namespace nuvlo
