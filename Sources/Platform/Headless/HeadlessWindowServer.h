// Windows kept in memory, on screens that tests set. Tests act as the system with setOccluded(),
// setScreens() and setMouseLocation(); the rest of a window's life goes through the port.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Headless/HeadlessAlphaFade.h"
#include "Platform/Headless/HeadlessClockTransition.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Window.h"

namespace nuvlo::platform::headless {

class HeadlessWindowServer;

class HeadlessWindow final : public Window, public std::enable_shared_from_this<HeadlessWindow> {
public:
    // A window with its frame view and content view; `server` may be empty for windows the
    // system keeps to itself (a popover's).
    static std::shared_ptr<HeadlessWindow> make(int number, const Rect& frame, const WindowStyle& style,
                                                std::weak_ptr<HeadlessWindowServer> server);
    HeadlessWindow(int number, const Rect& frame, const WindowStyle& style, std::weak_ptr<HeadlessWindowServer> server);

    int windowNumber() const override { return number_; }
    const WindowStyle& style() const override { return style_; }
    void setResizable(bool resizable) override { style_.resizable = resizable; }
    void setTitle(std::string title) override { title_ = std::move(title); }
    const std::string& title() const override { return title_; }
    void setTraits(const WindowTraits& traits) override { traits_ = traits; }
    const WindowTraits& traits() const override { return traits_; }

    Rect frame() const override;
    void setFrame(const Rect& frame, bool animate) override;
    void center() override;
    SizeLimits sizeLimits() const override { return limits_; }
    void setSizeLimits(const SizeLimits& limits) override { limits_ = limits; }
    void setWillResizeHandler(std::function<Size(Size)> handler) override { willResize_ = std::move(handler); }
    int level() const override { return level_; }
    void setLevel(int level) override { level_ = level; }
    std::optional<Screen> screen() const override;

    void orderFront() override;
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    // A hidden application shows none of its windows.
    bool isVisible() const override;
    bool isKeyWindow() const override { return key_; }
    bool isMainWindow() const override { return main_; }

    void miniaturize() override;
    void deminiaturize() override;
    bool isMiniaturized() const override { return miniaturized_; }
    bool isOccluded() const override { return occluded_; }

    void close() override;
    bool performClose() override;
    void setShouldCloseHandler(std::function<bool()> handler) override { shouldClose_ = std::move(handler); }
    bool isClosed() const override { return closed_; }

    void addWebView(std::shared_ptr<WebView> webView) override;
    std::vector<std::shared_ptr<WebView>> webViews() const override;

    std::shared_ptr<View> contentView() const override { return contentView_; }
    std::shared_ptr<View> firstResponder() const override { return firstResponder_.lock(); }
    bool makeFirstResponder(std::shared_ptr<View> view) override;
    void setBackgroundColor(std::optional<Color> color) override { backgroundColor_ = std::move(color); }
    std::optional<Color> backgroundColor() const override { return backgroundColor_; }
    void setAppearance(std::optional<Appearance> appearance) override { appearance_ = appearance; }
    std::optional<Appearance> appearance() const override { return appearance_; }
    void setKeyEquivalentHandler(std::function<bool(const KeyEvent&)> handler) override;
    void performDrag(const MouseEvent& event) override;

    runtime::Duration animationResizeTime(const Rect& frame) const override;
    void animateFrame(const Rect& frame, runtime::Duration duration, std::function<void()> completion,
                      AnimationTiming timing) override;
    void stopFrameAnimation() override;
    bool isAnimatingFrame() const override { return frameTransition_.isRunning(); }

    double alphaValue() const override;
    void setAlphaValue(double alpha) override;
    void animateAlpha(double alpha, runtime::Duration duration, std::function<void()> completion) override;

    void setAssociatedObject(const void* key, std::shared_ptr<void> object) override;
    std::shared_ptr<void> associatedObject(const void* key) const override;

    runtime::Subscription observe(std::function<void(WindowEvent)> handler) override;

    // The user clicks at `location` (window coordinates). On an inactive window the click only
    // activates it unless the view under it accepts the first mouse. Returns the view hit.
    std::shared_ptr<View> click(Point location, int clickCount = 1);
    // A key equivalent reaches the window; true when its handler took it.
    bool performKeyEquivalent(const KeyEvent& event);
    // Window drags the system began, the last one's event.
    std::size_t dragCount() const { return drags_.size(); }
    const std::vector<MouseEvent>& drags() const { return drags_; }

    // The pointer moves to `location` (window coordinates), or leaves the window: every view first
    // renews its tracking areas, then hears of entering, moving inside and leaving them.
    void movePointer(Point location);
    void movePointerOut();

    // The user takes hold of an edge to resize the window.
    void beginLiveResize();
    // The user drags the lower-right corner until the frame would be `proposed`: the window takes
    // what its will-resize handler answers, its top-left corner staying put. Returns that size.
    // The size limits are the handler's to keep.
    Size userResize(Size proposed);
    // The system covers the window, or uncovers it.
    void setOccluded(bool occluded);
    bool lastFrameChangeWasAnimated() const { return animated_; }
    // Key and main status go to another window.
    void resignKey();

private:
    void attachViews();
    void trackPointer(std::optional<Point> location);
    void setFrameNow(const Rect& frame);
    // Ends the running animation where it stands and schedules its completion.
    void endAnimation();

    int number_;
    WindowStyle style_;
    std::weak_ptr<HeadlessWindowServer> server_;
    std::string title_;
    WindowTraits traits_;
    Rect frame_;
    SizeLimits limits_;
    int level_ = WindowLevel::normal;
    bool visible_ = false;
    bool key_ = false;
    bool main_ = false;
    bool miniaturized_ = false;
    bool occluded_ = false;
    bool closed_ = false;
    // A close asked for while the window tells it is closing does nothing.
    bool closing_ = false;
    bool animated_ = false;
    std::function<bool()> shouldClose_;
    std::function<Size(Size)> willResize_;
    std::shared_ptr<View> frameView_;
    std::shared_ptr<View> contentView_;
    std::weak_ptr<View> firstResponder_;
    std::optional<Color> backgroundColor_;
    std::optional<Appearance> appearance_;
    std::function<bool(const KeyEvent&)> keyEquivalents_;
    std::vector<MouseEvent> drags_;
    std::vector<std::weak_ptr<View>> pointerInside_;
    // While the frame animates it runs from frame_ to frameTarget_.
    HeadlessClockTransition frameTransition_;
    AnimationTiming frameTiming_ = AnimationTiming::linear;
    Rect frameTarget_;
    HeadlessAlphaFade alpha_;
    std::map<const void*, std::shared_ptr<void>> associated_;
    runtime::EventSubject<WindowEvent> events_;
};

class HeadlessWindowServer final : public WindowServer, public std::enable_shared_from_this<HeadlessWindowServer> {
public:
    // One 1440 × 900 screen with a 25-point menu bar.
    HeadlessWindowServer();

    std::shared_ptr<Window> makeWindow(const Rect& frame, const WindowStyle& style) override;
    std::vector<std::shared_ptr<Window>> windows() const override;
    std::shared_ptr<Window> keyWindow() const override;
    std::vector<Screen> screens() const override { return screens_; }
    std::optional<Screen> mainScreen() const override;
    Point mouseLocation() const override { return mouse_; }

    void setScreens(std::vector<Screen> screens) { screens_ = std::move(screens); }
    // Follows the application: its windows are not visible while it is hidden.
    void setApplicationHidden(bool hidden) { applicationHidden_ = hidden; }
    bool isApplicationHidden() const { return applicationHidden_; }
    void setMouseLocation(Point location) { mouse_ = location; }
    std::shared_ptr<HeadlessWindow> window(int windowNumber) const;

    // Called by a window that becomes key: the others resign.
    void windowBecameKey(const HeadlessWindow& window);
    void windowClosed(const HeadlessWindow& window);

private:
    std::vector<Screen> screens_;
    Point mouse_;
    bool applicationHidden_ = false;
    int nextNumber_ = 1;
    std::vector<std::shared_ptr<HeadlessWindow>> windows_;
};

} // namespace nuvlo::platform::headless
