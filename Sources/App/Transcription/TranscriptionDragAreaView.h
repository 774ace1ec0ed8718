// The transparent layer over the dictation widget's page: it moves the borderless widget where
// the page has no controls, and tells the page when the pointer is over the compact bubble.
// Its own coordinates are flipped (y grows downwards). Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "Platform/View.h"

namespace nuvlo::platform {
class WebView;
}

namespace nuvlo {

class TranscriptionDragAreaView final : public platform::View {
public:
    static constexpr double compactWidthLimit = 240;
    static constexpr platform::Size compactBubbleSize{130, 65};

    explicit TranscriptionDragAreaView(const std::shared_ptr<platform::WebView>& webView);

    // The bubble of the minimised widget, centred in `bounds`; none for the full widget.
    static std::optional<platform::Rect> compactBubbleRect(platform::Size bounds);
    // Whether a click at `point` (flipped coordinates) drags the window rather than reaching the page.
    static bool takesClick(platform::Size bounds, platform::Point point);

    bool isCompactContentHovered() const { return isCompactContentHovered_; }

    bool acceptsFirstMouse(const platform::MouseEvent&) const override { return true; }
    bool isHit(platform::Point point) const override;
    void mouseDown(const platform::MouseEvent& event) override;
    void updateTrackingAreas() override;
    void mouseEntered(const platform::MouseEvent& event) override { updateHover(event); }
    void mouseMoved(const platform::MouseEvent& event) override { updateHover(event); }
    void mouseExited(const platform::MouseEvent& event) override;

private:
    platform::Point flipped(platform::Point point) const;
    void updateHover(const platform::MouseEvent& event);
    void setHovered(bool hovered);

    std::weak_ptr<platform::WebView> webView_;
    bool isCompactContentHovered_ = false;
};

} // namespace nuvlo
