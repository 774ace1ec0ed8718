// Popovers: a content view shown in a small window of its own next to a view, inside the frame
// that the system draws. Main thread only.
#pragma once

#include <memory>

#include "Platform/Geometry.h"
#include "Platform/View.h"

namespace nuvlo::platform {

class Popover {
public:
    virtual ~Popover() = default;

    // The content view controller's view; none until one is set.
    virtual void setContentView(std::shared_ptr<View> view) = 0;
    virtual std::shared_ptr<View> contentView() const = 0;

    // Shows the popover at `rect` of `view`, in that view's coordinates.
    virtual void show(const Rect& rect, const View& view) = 0;
    virtual void close() = 0;
    virtual bool isShown() const = 0;
};

class PopoverFactory {
public:
    virtual ~PopoverFactory() = default;
    virtual std::shared_ptr<Popover> makePopover() = 0;
};

} // namespace nuvlo::platform
