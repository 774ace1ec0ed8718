// The native model-picker popovers of the pages: their size, where they open, and a frame that
// matches the theme.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Color.h"
#include "Platform/Geometry.h"
#include "Platform/Popover.h"

namespace nuvlo::platform {
class View;
}

namespace nuvlo {

class ModelPickerMenu;

struct NativeModelPickerPopoverSupport {
    static constexpr double width = 210;

    // 28 points an option and 34 more, from 70 to 260.
    static double height(std::size_t options);
    // A transient popover of the picker's size for `menu`'s rows, in the appearance of the
    // effective colour scheme, shown at `anchor` of `view` on its minimum-Y edge with its frame in
    // the user's background colour. Choosing a row closes it, then calls `onChosen` with the id.
    static std::shared_ptr<platform::Popover> present(std::shared_ptr<ModelPickerMenu> menu,
                                                      std::function<void(std::string)> onChosen,
                                                      const platform::Rect& anchor, platform::View& view);
    // The rectangle of `view` to show at, for the page's `pageRect` (origin top left): 1 × 1 at
    // the pointer while the view is in a window, where the user clicked.
    static platform::Rect anchor(const platform::View& view, const platform::Rect& pageRect);
    // Paints the shown popover's frame with `color`, below its content; does nothing when the
    // popover is not shown.
    static void paintFrameBackground(const platform::Popover& popover, const platform::Color& color);
};

} // namespace nuvlo
