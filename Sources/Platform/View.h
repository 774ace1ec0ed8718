// Native views: a tree of rectangles in a window, each frame in its superview's coordinates.
// A window's content view sits in the window's frame view, the root of its tree. Views take
// mouse-downs through hit testing; a layer-backed view paints its layer. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/AnimationTiming.h"
#include "Platform/Color.h"
#include "Platform/Geometry.h"
#include "Platform/KeyModifiers.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::platform {

namespace headless {
class HeadlessAlphaFade;
}

class Window;

struct MouseEvent {
    // In the window's coordinates.
    Point locationInWindow;
    int clickCount = 1;
    KeyModifiers modifiers = KeyModifiers::none;
};

// The corners a layer's radius rounds, named by the edges they join; all of them by default.
struct CornerMask {
    bool minXMinY = true;
    bool maxXMinY = true;
    bool minXMaxY = true;
    bool maxXMaxY = true;
    bool operator==(const CornerMask&) const = default;
};

struct Layer {
    std::optional<Color> backgroundColor;
    double cornerRadius = 0;
    CornerMask maskedCorners{};
    bool masksToBounds = false;
    double borderWidth = 0;
    std::optional<Color> borderColor;
};

// A rectangle of a view (in its coordinates) whose pointer entries, exits and moves the view
// receives, whether or not its window is key.
struct TrackingArea {
    Rect rect;
    bool reportsEnterAndExit = true;
    bool reportsMove = true;
    bool activeAlways = true;
    bool operator==(const TrackingArea&) const = default;
};

// Which dimensions follow the superview's when it is resized, and whether the view keeps its
// distance to the superview's top edge (by default to its origin's edge).
struct Autoresizing {
    bool width = false;
    bool height = false;
    bool pinnedToTop = false;
    bool operator==(const Autoresizing&) const = default;
};

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect frame() const { return frame_; }
    // Subviews that follow a dimension grow or shrink with it.
    void setFrame(const Rect& frame);
    Rect bounds() const { return {{}, frame_.size}; }
    // Called after the size changed, once the subviews followed it: views that place their
    // subviews by frame do it again here.
    virtual void layout() {}

    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // On top of the others; a view that had a superview leaves it first.
    void addSubview(std::shared_ptr<View> view);
    // Just below `sibling`, or below every other subview when `sibling` is none or not a subview.
    void addSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();

    // The window whose tree holds the view; none outside any window.
    std::shared_ptr<Window> window() const;
    // The platform marks the root of a window's tree.
    void setOwningWindow(std::weak_ptr<Window> window) { owningWindow_ = std::move(window); }

    bool wantsLayer() const { return wantsLayer_; }
    void setWantsLayer(bool wantsLayer) { wantsLayer_ = wantsLayer; }
    Layer& layer() { return layer_; }
    const Layer& layer() const { return layer_; }
    // How opaque the view and its subviews are drawn, 0…1.
    double alphaValue() const;
    void setAlphaValue(double alpha);
    // Fades to `alpha` over `duration` on the runtime's clock; `completion` runs once, also when
    // setAlphaValue() or a later fade cuts it short.
    void animateAlpha(double alpha, runtime::Duration duration, AnimationTiming timing,
                      std::function<void()> completion = {});
    Autoresizing autoresizing() const { return autoresizing_; }
    void setAutoresizing(Autoresizing autoresizing) { autoresizing_ = autoresizing; }
    // A flipped view's origin is its top-left corner, its y axis pointing down; web views are flipped.
    bool isFlipped() const { return flipped_; }
    void setFlipped(bool flipped) { flipped_ = flipped; }

    // Whether a click on an inactive window reaches this view as well as activating the window.
    virtual bool acceptsFirstMouse(const MouseEvent&) const { return false; }
    // `point` is in this view's own coordinates; the default takes every point of its bounds.
    virtual bool isHit(Point point) const { return bounds().contains(point); }
    // The deepest view under `point`, given in the superview's coordinates; none when it misses.
    std::shared_ptr<View> hitTest(Point point);
    virtual void mouseDown(const MouseEvent&) {}

    // The platform asks for new tracking areas whenever the pointer may need them; the views
    // replace theirs there.
    virtual void updateTrackingAreas() {}
    void addTrackingArea(TrackingArea area) { trackingAreas_.push_back(area); }
    void removeAllTrackingAreas() { trackingAreas_.clear(); }
    const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }
    virtual void mouseEntered(const MouseEvent&) {}
    virtual void mouseExited(const MouseEvent&) {}
    virtual void mouseMoved(const MouseEvent&) {}

    // `point` in the window's coordinates, converted into this view's.
    Point convertFromWindow(Point point) const;

private:
    // `point` in the superview's coordinates, converted into this view's.
    Point fromSuperview(Point point) const;

    Rect frame_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<Window> owningWindow_;
    bool wantsLayer_ = false;
    Layer layer_;
    // Made at the first change: most views never fade.
    std::unique_ptr<headless::HeadlessAlphaFade> alpha_;
    Autoresizing autoresizing_;
    bool flipped_ = false;
    std::vector<TrackingArea> trackingAreas_;
};

} // namespace nuvlo::platform
