// Makes the native model-picker popovers match the theme.
#pragma once

#include "Platform/Color.h"
#include "Platform/Popover.h"

namespace nuvlo {

struct NativeModelPickerPopoverSupport {
    // Paints the shown popover's frame with `color`, below its content; does nothing when the
    // popover is not shown.
    static void paintFrameBackground(const platform::Popover& popover, const platform::Color& color);
};

} // namespace nuvlo
