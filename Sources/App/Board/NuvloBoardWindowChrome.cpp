#include "App/Board/NuvloBoardWindowChrome.h"

#include <chrono>

#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/CustomBorderlessWindow.h"

namespace nuvlo {

std::shared_ptr<platform::Window> NuvloBoardWindowChrome::makeWindow(const platform::Rect& contentRect,
                                                                     platform::Size minimumSize, const std::string& title,
                                                                     bool stationary)
{
    auto window = CustomBorderlessWindow::make(*platform::environment().windows, contentRect);
    window->setResizable(true);
    window->setTitle(title);
    auto traits = window->traits();
    traits.releasedWhenClosed = false;
    traits.hidesOnDeactivate = false;
    traits.movableByBackground = true;
    traits.collectionBehavior = {
        .canJoinAllSpaces = true, .stationary = stationary, .ignoresCycle = true, .fullScreenAuxiliary = true};
    window->setTraits(traits);
    window->setLevel(platform::WindowLevel::floating);
    if (!BlueprintRevealVisibilityReporter::installedReporter(*window))
        BlueprintRevealVisibilityReporter::attach(window);
    auto limits = window->sizeLimits();
    limits.minSize = minimumSize;
    window->setSizeLimits(limits);
    return window;
}

void fadeInWebViewContent(const std::shared_ptr<platform::WebView>& webView)
{
    if (webView)
        webView->animateAlpha(1, std::chrono::milliseconds(250), platform::AnimationTiming::easeIn);
}

} // namespace nuvlo
