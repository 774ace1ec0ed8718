// One pane of the settings page as the window sees it. The window makes every pane once and keeps
// it as long as it lives; each build of the window attaches the panes to its one web view, each
// close detaches them. Everything else (the pane's bridge, view models, requests and tasks) is the
// pane's own. Main thread only.
#pragma once

#include <memory>

namespace nuvlo::platform {
class WebView;
} // namespace nuvlo::platform

namespace nuvlo {

class SettingsPane {
public:
    virtual ~SettingsPane() = default;

    // Makes the pane's bridge on the settings web view and answers its messages from now on; the
    // page's ready message brings the pane's init.
    virtual void attach(const std::shared_ptr<platform::WebView>& webView) = 0;
    // The appearance changed while the window is open; most panes follow it through the page alone.
    virtual void refreshAppearance() {}
    // The window closes: the pane's handler comes off the web view, it stops observing and lets its
    // bridge go. Its view models stay for the next build.
    virtual void detach() = 0;
};

} // namespace nuvlo
