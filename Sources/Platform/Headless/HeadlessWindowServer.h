// Windows kept in memory, on screens that tests set. Tests act as the system with setOccluded(),
// setScreens() and setMouseLocation(); the rest of a window's life goes through the port.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Runtime/EventSubject.h"
#include "Platform/Window.h"

namespace nuvlo::platform::headless {

class HeadlessWindowServer;

class HeadlessWindow final : public Window {
public:
    HeadlessWindow(int number, const Rect& frame, const WindowStyle& style, std::weak_ptr<HeadlessWindowServer> server);

    int windowNumber() const override { return number_; }
    const WindowStyle& style() const override { return style_; }
    void setTitle(std::string title) override { title_ = std::move(title); }
    const std::string& title() const override { return title_; }
    void setTraits(const WindowTraits& traits) override { traits_ = traits; }
    const WindowTraits& traits() const override { return traits_; }

    Rect frame() const override { return frame_; }
    void setFrame(const Rect& frame, bool animate) override;
    SizeLimits sizeLimits() const override { return limits_; }
    void setSizeLimits(const SizeLimits& limits) override { limits_ = limits; }
    int level() const override { return level_; }
    void setLevel(int level) override { level_ = level; }
    std::optional<Screen> screen() const override;

    void orderFront() override;
    void makeKeyAndOrderFront() override;
    void orderOut() override;
    bool isVisible() const override { return visible_; }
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

    void addWebView(std::shared_ptr<WebView> webView) override { webViews_.push_back(std::move(webView)); }
    std::vector<std::shared_ptr<WebView>> webViews() const override { return webViews_; }

    runtime::Subscription observe(std::function<void(WindowEvent)> handler) override;

    // The system covers the window, or uncovers it.
    void setOccluded(bool occluded);
    bool lastFrameChangeWasAnimated() const { return animated_; }
    // Key and main status go to another window.
    void resignKey();

private:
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
    bool animated_ = false;
    std::function<bool()> shouldClose_;
    std::vector<std::shared_ptr<WebView>> webViews_;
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
    void setMouseLocation(Point location) { mouse_ = location; }
    std::shared_ptr<HeadlessWindow> window(int windowNumber) const;

    // Called by a window that becomes key: the others resign.
    void windowBecameKey(const HeadlessWindow& window);
    void windowClosed(const HeadlessWindow& window);

private:
    std::vector<Screen> screens_;
    Point mouse_;
    int nextNumber_ = 1;
    std::vector<std::shared_ptr<HeadlessWindow>> windows_;
};

} // namespace nuvlo::platform::headless
