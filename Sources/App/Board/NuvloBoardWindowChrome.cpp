#include "App/Board/NuvloBoardWindowChrome.h"

#include <chrono>

#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "App/Board/NuvloBoardWebView.h"

namespace nuvlo {

std::shared_ptr<platform::Window> NuvloBoardWindowChrome::makeWindow(const platform::Rect& contentRect,
                                                                     platform::Size minimumSize, const std::string& title,
                                                                     bool stationary)
{
    auto window = CustomBorderlessWindow::make(*platform::environment().windows, contentRect);
    window->setResizable(true);
    window->setTitle(title);
    window->setTraits(floatingPageWindowTraits(window->traits(), stationary));
    window->setLevel(platform::WindowLevel::floating);
    if (!BlueprintRevealVisibilityReporter::installedReporter(*window))
        BlueprintRevealVisibilityReporter::attach(window);
    auto limits = window->sizeLimits();
    limits.minSize = minimumSize;
    window->setSizeLimits(limits);
    return window;
}

void NuvloBoardWindowChrome::mountPage(const std::shared_ptr<platform::Window>& window, NuvloBoardWebView& host,
                                       platform::Size size, bool waitsForFadeIn)
{
    host.hostWindow = window;
    const auto& view = host.webView();
    view->setFrame({{0, 0}, size});
    view->setAutoresizing({true, true});
    if (waitsForFadeIn)
        view->setAlphaValue(0);
    window->addWebView(view);
    WebKitWindowChromeAppearance::apply(window);
    host.installDragArea();
}

void fadeInWebViewContent(const std::shared_ptr<platform::WebView>& webView)
{
    if (webView)
        webView->animateAlpha(1, std::chrono::milliseconds(250), platform::AnimationTiming::easeIn);
}

} // namespace nuvlo
