// A transparent strip over a borderless web window that moves the window when dragged. Points at
// its ends (or in its interactive ranges) stay with the page beneath.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "Platform/View.h"

namespace nuvlo {

class WindowDragAreaView final : public platform::View {
public:
    // Half-open: the lower bound belongs to the range, the upper one does not.
    using Range = std::pair<double, double>;

    WindowDragAreaView(const platform::Rect& frame, double leadingInteractiveWidth, double trailingInteractiveWidth);
    // A strip `height` high along the top edge of `view` as the user sees it, whatever the view's
    // flip and size now, following its later resizes; added on top of it.
    static std::shared_ptr<WindowDragAreaView> installAlongTop(platform::View& view, double height,
                                                               double leadingInteractiveWidth,
                                                               double trailingInteractiveWidth);

    // When set, only these ranges stay with the page, whatever the widths.
    void setInteractiveRanges(std::optional<std::vector<Range>> ranges) { interactiveRanges_ = std::move(ranges); }
    void setOnDoubleClick(std::function<void()> onDoubleClick) { onDoubleClick_ = std::move(onDoubleClick); }

    bool acceptsFirstMouse(const platform::MouseEvent&) const override { return true; }
    bool isHit(platform::Point point) const override;
    void mouseDown(const platform::MouseEvent& event) override;

private:
    double leadingInteractiveWidth_;
    double trailingInteractiveWidth_;
    std::optional<std::vector<Range>> interactiveRanges_;
    std::function<void()> onDoubleClick_;
};

} // namespace nuvlo
