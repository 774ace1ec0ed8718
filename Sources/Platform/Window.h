// Windows and panels, and the screens they lie on. State changes on the main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {

class WebView;

struct Screen {
    int identifier = 0;
    Rect frame;
    // The frame without the menu bar and the Dock.
    Rect visibleFrame;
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
    bool operator==(const WindowTraits&) const = default;
};

struct SizeLimits {
    Size minSize;
    Size maxSize{1e9, 1e9};
    Size contentMinSize;
    Size contentMaxSize{1e9, 1e9};
    bool operator==(const SizeLimits&) const = default;
};

enum class WindowEvent { didMiniaturize, didDeminiaturize, didChangeOcclusionState, didBecomeKey, didResignKey, willClose };

class Window {
public:
    virtual ~Window() = default;

    virtual int windowNumber() const = 0;
    virtual const WindowStyle& style() const = 0;

    virtual void setTitle(std::string title) = 0;
    virtual const std::string& title() const = 0;
    virtual void setTraits(const WindowTraits& traits) = 0;
    virtual const WindowTraits& traits() const = 0;

    virtual Rect frame() const = 0;
    virtual void setFrame(const Rect& frame, bool animate = false) = 0;
    virtual SizeLimits sizeLimits() const = 0;
    virtual void setSizeLimits(const SizeLimits& limits) = 0;
    virtual int level() const = 0;
    virtual void setLevel(int level) = 0;
    // The screen that holds the largest part of the window; none when it lies on no screen.
    virtual std::optional<Screen> screen() const = 0;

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

    // Closes at once, without asking.
    virtual void close() = 0;
    // Closes unless the should-close handler refuses; true when the window closed.
    virtual bool performClose() = 0;
    virtual void setShouldCloseHandler(std::function<bool()> handler) = 0;
    virtual bool isClosed() const = 0;

    // The web views of the content, in view order.
    virtual void addWebView(std::shared_ptr<WebView> webView) = 0;
    virtual std::vector<std::shared_ptr<WebView>> webViews() const = 0;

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
