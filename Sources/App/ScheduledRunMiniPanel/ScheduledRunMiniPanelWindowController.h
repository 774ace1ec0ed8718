// The small floating panel titled "Scheduled Runs" at the bottom right of the screen: made on
// first show and kept, its page opens the runs' tasks, dismisses and resizes it; the page's size
// grows by the chrome inset on every side and the bottom-right corner stays. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Geometry.h"
#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/Subscription.h"
#include "Support/Appearance/AppearanceRefreshable.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class ScheduledRunMiniPanelWebView;

class ScheduledRunMiniPanelWindowController final
    : public AppearanceRefreshable,
      public std::enable_shared_from_this<ScheduledRunMiniPanelWindowController> {
public:
    static constexpr double chromeInset = 4;
    static constexpr platform::Size initialContentSize{320, 84};
    // The page's drag strip, 40 points high, and room beside it.
    static constexpr platform::Size minimumContentSize{200, 40};

    ~ScheduledRunMiniPanelWindowController() override;

    // Makes the panel when needed and shows it in the corner when it is hidden or fading out.
    void orderFrontIfHidden();
    // Fades the panel out, then orders it out unless it was shown again meanwhile; it stays made.
    // Nothing when it was never made.
    void hide();
    void refreshAppearance() override;
    // The page's resize: w + 8 by h + 8, the right and bottom edges kept and the frame moved onto
    // the panel's screen. A size below the minimum or beyond the screen's visible frame changes nothing.
    void resizeToContent(double width, double height);

    // None until it has been made.
    const std::shared_ptr<platform::Window>& panel() const { return panel_; }
    const std::shared_ptr<ScheduledRunMiniPanelWebView>& webViewHost() const { return webViewHost_; }
    bool hasResizedSinceShown() const { return hasResizedSinceShown_; }

    std::function<void(const std::string& agentTaskId, const std::string& runId)> onOpenAgentTask;

private:
    void createPanel();
    void positionBottomRight();
    void setupWindowCommandShortcuts();

    std::shared_ptr<platform::Window> panel_;
    std::shared_ptr<ScheduledRunMiniPanelWebView> webViewHost_;
    bool hasResizedSinceShown_ = false;
    // The fade-out under way, if any: a show meanwhile ends it.
    runtime::SessionGuard hiding_;
    runtime::Subscription localKeyMonitor_;
};

} // namespace nuvlo
