// Tells the pages of one window when it becomes hidden or visible again (miniaturised, restored,
// the application hidden or shown), as the DOM event "nuvlo-window-visibility". The window keeps
// its reporter; the reporter knows the window weakly. A window opens visible, so the first report
// comes when it is first hidden. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {
class View;
class WebView;
class Window;
} // namespace nuvlo::platform

namespace nuvlo {

class BlueprintRevealVisibilityReporter {
public:
    // Attaches a reporter unless the window has one already.
    static void attach(const std::shared_ptr<platform::Window>& window);
    static std::shared_ptr<BlueprintRevealVisibilityReporter> installedReporter(const platform::Window& window);
    // The view itself when it is a web view, then those inside it, depth first, parents first.
    static std::vector<std::shared_ptr<platform::WebView>> webViews(const std::shared_ptr<platform::View>& view);

    explicit BlueprintRevealVisibilityReporter(const std::shared_ptr<platform::Window>& window);

    // Reports to the window's pages when its visibility changed since the last report.
    void reevaluate();

private:
    std::weak_ptr<platform::Window> window_;
    bool lastReportedVisible_ = true;
    runtime::Subscription windowEvents_;
    runtime::Subscription applicationHidden_;
};

} // namespace nuvlo
