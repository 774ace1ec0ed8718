// Windows and panels, and the screens they lie on. State changes on the main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AnimationTiming.h"
#include "Platform/Appearance.h"
#include "Platform/Geometry.h"
#include "Platform/KeyEvents.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/View.h"

namespace nuvlo::platform {

class WebView;

struct Screen {
    int identifier = 0;
    Rect frame{};
    // The frame without the menu bar and the Dock.
    Rect visibleFrame{};
    bool operator==(const Screen&) const = default;
};

// The platform's window levels; windows of a higher level lie above those of a lower one.
struct WindowLevel {
    static constexpr int normal = 0;
    static constexpr int floating = 3;
    static constexpr int modalPanel = 8;
    static constexpr int statusBar = 25;
};

// Fixed when the window is made.
struct WindowStyle {
    bool isPanel = false;
    bool borderless = false;
    bool canBecomeKey = true;
    bool canBecomeMain = true;
    // A panel that takes clicks and keys without activating its application.
    bool nonactivating = false;
    bool resizable = false;
};

// How a window takes part in Spaces and window cycling.
struct WindowCollectionBehavior {
    bool canJoinAllSpaces = false;
    bool stationary = false;
    bool ignoresCycle = false;
    bool fullScreenAuxiliary = false;
    // The platform's bit values: 1, 16, 64 and 256.
    unsigned rawValue() const
    {
        return (canJoinAllSpaces ? 1u : 0u) | (stationary ? 16u : 0u) | (ignoresCycle ? 64u : 0u) |
               (fullScreenAuxiliary ? 256u : 0u);
    }
    bool operator==(const WindowCollectionBehavior&) const = default;
};

// Appearance and behaviour flags that window builders set.
struct WindowTraits {
    bool hasShadow = true;
    bool isOpaque = true;
    bool movableByBackground = false;
    bool hidesOnDeactivate = false;
    bool releasedWhenClosed = false;
    // Panels only.
    bool floatingPanel = false;
    bool becomesKeyOnlyIfNeeded = false;
    bool worksWhenModal = false;
    WindowCollectionBehavior collectionBehavior{};
    bool operator==(const WindowTraits&) const = default;
};

struct SizeLimits {
    Size minSize;
    Size maxSize{1e9, 1e9};
    Size contentMinSize;
    Size contentMaxSize{1e9, 1e9};
    bool operator==(const SizeLimits&) const = default;
};

enum class WindowEvent { didMiniaturize, didDeminiaturize, didChangeOcclusionState, didBecomeKey, didResignKey, willClose,
                         // After each change of the frame's origin, and of its size.
                         didMove, didResize,
                         // The user starts dragging an edge of the window.
                         willStartLiveResize };

class Window {
public:
    virtual ~Window() = default;

    virtual int windowNumber() const = 0;
    virtual const WindowStyle& style() const = 0;
    // The one style bit that may change after the window is made.
    virtual void setResizable(bool resizable) = 0;

    virtual void setTitle(std::string title) = 0;
    virtual const std::string& title() const = 0;
    virtual void setTraits(const WindowTraits& traits) = 0;
    virtual const WindowTraits& traits() const = 0;

    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame, bool animate = false) = 0;
    // Moves the window, keeping its size, to the middle of the main screen's visible frame; it
    // stays where it is without a screen.
    virtual void center() = 0;
    virtual SizeLimits sizeLimits() const = 0;
    virtual void setSizeLimits(const SizeLimits& limits) = 0;
    // Asked while the user drags an edge, with the frame size the drag proposes; the window takes
    // the size it answers. Without a handler the proposal stands.
    virtual void setWillResizeHandler(std::function<Size(Size proposed)> handler) = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    // The screen that holds the largest part of the window; none when it lies on no screen.
    virtual std::optional<Screen> screen() const = 0;
    // `point` in screen coordinates, converted into the window's (origin at its lower left).
    Point convertPointFromScreen(Point point) const
    {
        const auto origin = frame().origin;
        return {point.x - origin.x, point.y - origin.y};
    }

    virtual void orderFront() = 0;
    virtual void makeKeyAndOrderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    virtual bool isKeyWindow() const = 0;
    virtual bool isMainWindow() const = 0;

    virtual void miniaturize() = 0;
    virtual void deminiaturize() = 0;
    virtual bool isMiniaturized() const = 0;
    // False when other windows cover it completely or it is off screen.
    virtual bool isOccluded() const = 0;

    // Closes at once, without asking; nothing while the window is already closing.
    virtual void close() = 0;
    // Closes unless the should-close handler refuses; true when the window closed.
    virtual bool performClose() = 0;
    virtual void setShouldCloseHandler(std::function<bool()> handler) = 0;
    virtual bool isClosed() const = 0;

    // The web views of the content, in view order.
    virtual void addWebView(std::shared_ptr<WebView> webView) = 0;
    virtual std::vector<std::shared_ptr<WebView>> webViews() const = 0;

    // The root of the window's own views; its superview is the frame view the system draws.
    // addWebView() adds to it.
    virtual std::shared_ptr<View> contentView() const = 0;
    // None while the window itself takes the keys. False when the view is not in the window.
    virtual std::shared_ptr<View> firstResponder() const = 0;
    virtual bool makeFirstResponder(std::shared_ptr<View> view) = 0;

    // What shows where nothing in the window paints; none for the system's own.
    virtual void setBackgroundColor(std::optional<Color> color) = 0;
    virtual std::optional<Color> backgroundColor() const = 0;
    // A fixed appearance for the window's native controls; none follows the application's.
    virtual void setAppearance(std::optional<Appearance> appearance) = 0;
    virtual std::optional<Appearance> appearance() const = 0;

    // Key equivalents go to the handler before the window's own handling; it answers true when
    // it took the event.
    virtual void setKeyEquivalentHandler(std::function<bool(const KeyEvent&)> handler) = 0;
    // The system moves the window with the mouse, following the drag that `event` began.
    virtual void performDrag(const MouseEvent& event) = 0;

    // The time the system takes to animate a resize from the current frame to `frame`.
    virtual runtime::Duration animationResizeTime(const Rect& frame) const = 0;
    // Moves the frame to `frame` over `duration` on the runtime's clock, frame() following on
    // the way. `completion` runs once on the main thread when the change ends, also when a
    // later frame change or stopFrameAnimation() cuts it short. `timing` shapes the way.
    virtual void animateFrame(const Rect& frame, runtime::Duration duration, std::function<void()> completion,
                              AnimationTiming timing = AnimationTiming::linear) = 0;
    // Holds the frame where the running animation has brought it.
    virtual void stopFrameAnimation() = 0;
    virtual bool isAnimatingFrame() const = 0;

    // How opaque the whole window draws, 0 to 1; setting it ends a running fade.
    virtual double alphaValue() const = 0;
    virtual void setAlphaValue(double alpha) = 0;
    // Fades to `alpha` over `duration` on the runtime's clock, alphaValue() following on the way;
    // `completion` runs as animateFrame()'s does, also when setAlphaValue() or a later fade cuts it short.
    virtual void animateAlpha(double alpha, runtime::Duration duration, std::function<void()> completion) = 0;

    // Objects the window keeps alive as long as it lives, one per key.
    virtual void setAssociatedObject(const void* key, std::shared_ptr<void> object) = 0;
    virtual std::shared_ptr<void> associatedObject(const void* key) const = 0;

    [[nodiscard]] virtual runtime::Subscription observe(std::function<void(WindowEvent)> handler) = 0;
};

class WindowServer {
public:
    virtual ~WindowServer() = default;

    virtual std::shared_ptr<Window> makeWindow(const Rect& frame, const WindowStyle& style) = 0;
    // Windows not yet closed, in the order they were made.
    virtual std::vector<std::shared_ptr<Window>> windows() const = 0;
    virtual std::shared_ptr<Window> keyWindow() const = 0;

    // In the system's order; the first holds the menu bar.
    virtual std::vector<Screen> screens() const = 0;
    // The screen of the key window, else the first screen; none without screens.
    virtual std::optional<Screen> mainScreen() const = 0;
    virtual Point mouseLocation() const = 0;
};

} // namespace nuvlo::platform
