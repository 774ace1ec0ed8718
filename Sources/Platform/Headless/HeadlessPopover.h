// Popovers in memory. A shown popover has a window of its own (not among the window server's):
// the content view sits in that window's content view, inside the frame view the system draws.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/Popover.h"

namespace nuvlo::platform::headless {

class HeadlessPopover final : public Popover {
public:
    void setContentView(std::shared_ptr<View> view) override { content_ = std::move(view); }
    std::shared_ptr<View> contentView() const override { return content_; }
    void show(const Rect& rect, const View& view, RectEdge preferredEdge) override;
    void close() override;
    bool isShown() const override { return window_ != nullptr; }

    // The popover's own window while it is shown.
    std::shared_ptr<HeadlessWindow> window() const { return window_; }
    // Where it was last shown: the rectangle and the edge preferred.
    Rect anchorRect() const { return anchor_; }
    RectEdge preferredEdge() const { return edge_; }
    // The user clicks outside the popover: a transient one closes. True when it closed.
    bool clickOutside();

private:
    std::shared_ptr<View> content_;
    std::shared_ptr<HeadlessWindow> window_;
    Rect anchor_;
    RectEdge edge_ = RectEdge::maxY;
};

class HeadlessPopoverFactory final : public PopoverFactory {
public:
    std::shared_ptr<Popover> makePopover() override;
    const std::vector<std::shared_ptr<HeadlessPopover>>& popovers() const { return popovers_; }

private:
    std::vector<std::shared_ptr<HeadlessPopover>> popovers_;
};

} // namespace nuvlo::platform::headless
