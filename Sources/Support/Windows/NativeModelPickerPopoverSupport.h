// Makes the native model-picker popovers match the theme.
#pragma once

#include "Platform/Color.h"
#include "Platform/Popover.h"

namespace nuvlo {

struct NativeModelPickerPopoverSupport {
    static constexpr double width = 210;
    // 28 points a model and 34 more, from 70 to 260.
    static double height(std::size_t models);
    // A transient popover of the picker's size for `models` rows with `content`, in the appearance
    // of the effective colour scheme, shown at `anchor` of `view` on its minimum-Y edge with its
    // frame in the user's background colour.
    static std::shared_ptr<platform::Popover> present(std::shared_ptr<platform::View> content, std::size_t models,
                                                      const platform::Rect& anchor, platform::View& view);

    // Paints the shown popover's frame with `color`, below its content; does nothing when the
    // popover is not shown.
    static void paintFrameBackground(const platform::Popover& popover, const platform::Color& color);
};

} // namespace nuvlo
