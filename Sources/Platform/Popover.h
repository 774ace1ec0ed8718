// Popovers: a content view shown in a small window of its own next to a view, inside the frame
// that the system draws. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "Platform/Appearance.h"
#include "Platform/Geometry.h"
#include "Platform/View.h"

namespace nuvlo::platform {

// A transient popover closes when the user clicks anywhere outside it.
enum class PopoverBehavior { applicationDefined, transient };
// The side of the anchor rectangle the popover prefers to show at.
enum class RectEdge { minX, minY, maxX, maxY };

class Popover {
public:
    virtual ~Popover() = default;

    // The content view controller's view; none until one is set.
    virtual void setContentView(std::shared_ptr<View> view) = 0;
    virtual std::shared_ptr<View> contentView() const = 0;

    // Shows the popover at `rect` of `view`, in that view's coordinates.
    virtual void show(const Rect& rect, const View& view, RectEdge preferredEdge = RectEdge::maxY) = 0;
    virtual void close() = 0;
    virtual bool isShown() const = 0;

    void setBehavior(PopoverBehavior behavior) { behavior_ = behavior; }
    PopoverBehavior behavior() const { return behavior_; }
    // None takes the content view's size.
    void setContentSize(std::optional<Size> size) { contentSize_ = size; }
    std::optional<Size> contentSize() const { return contentSize_; }
    // None follows the application's appearance.
    void setAppearance(std::optional<Appearance> appearance) { appearance_ = appearance; }
    std::optional<Appearance> appearance() const { return appearance_; }

private:
    PopoverBehavior behavior_ = PopoverBehavior::applicationDefined;
    std::optional<Size> contentSize_;
    std::optional<Appearance> appearance_;
};

class PopoverFactory {
public:
    virtual ~PopoverFactory() = default;
    virtual std::shared_ptr<Popover> makePopover() = 0;
};

} // namespace nuvlo::platform
