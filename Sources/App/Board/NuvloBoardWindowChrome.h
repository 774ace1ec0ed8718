// The floating page windows of the board and of conversations: borderless, resizable, on every
// space beside full-screen applications, outside the window cycle, kept when closed, staying up
// when the application deactivates, movable by their background and reporting their visibility.
#pragma once

#include <memory>
#include <string>

#include "Platform/Geometry.h"

namespace nuvlo::platform {
class WebView;
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class NuvloBoardWebView;

struct NuvloBoardWindowChrome {
    // `stationary` keeps the window in place when spaces change.
    static std::shared_ptr<platform::Window> makeWindow(const platform::Rect& contentRect, platform::Size minimumSize,
                                                        const std::string& title, bool stationary = false);
    // The page fills the window at `size`, with the window's chrome and the drag strip; a page
    // that waits for its fade-in starts transparent.
    static void mountPage(const std::shared_ptr<platform::Window>& window, NuvloBoardWebView& host, platform::Size size,
                          bool waitsForFadeIn);
};

// Reveals a page's web view once the page is ready: its alpha to 1 over 0.25 s, easing in.
void fadeInWebViewContent(const std::shared_ptr<platform::WebView>& webView);

} // namespace nuvlo
