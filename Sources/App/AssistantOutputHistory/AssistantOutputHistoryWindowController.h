// The output history panel: a floating window beside the writing assistant (or centred) whose page
// lists past outputs on its own. The native side positions it, hands the page its init and theme,
// tells it when the history changed, does what the page cannot (the pasteboard, links, minimise,
// close, collapse) and resumes refining a past output in the writing assistant. At most one is
// open. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "App/AssistantOutputHistory/AssistantOutputHistoryViewModel.h"
#include "Platform/Geometry.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class AssistantOutputHistoryWebView;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class AssistantOutputHistoryWindowController final
    : public AppearanceRefreshable,
      public std::enable_shared_from_this<AssistantOutputHistoryWindowController> {
public:
    static constexpr platform::Size contentSize{700, 500};
    static constexpr double anchorGap = 12;

    static std::shared_ptr<AssistantOutputHistoryWindowController>& sharedController();
    // Opens the panel left of `anchorFrame` (screen coordinates), or centred without one; an open
    // panel only comes forward. Resumes go through `client`, the shared one when none is given.
    static void show(std::optional<platform::Rect> anchorFrame, APIClient* client = nullptr);

    AssistantOutputHistoryWindowController(std::shared_ptr<platform::Window> window,
                                           std::shared_ptr<AssistantOutputHistoryViewModel> viewModel);
    ~AssistantOutputHistoryWindowController() override;

    const std::shared_ptr<AssistantOutputHistoryViewModel> viewModel;
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    const std::shared_ptr<AssistantOutputHistoryWebView>& webView() const { return webView_; }

    void setChromeCollapsed(bool collapsed);
    // Clears the last error, resumes, and tells the page when it failed.
    void rehydrateAndShowWidget(std::int64_t assistantOutputId, AssistantSessionRefinementInput input);
    void refreshAppearance() override;

private:
    void wire(bool anchored);
    void position(const std::optional<platform::Rect>& anchorFrame);
    void windowWillClose();

    std::shared_ptr<platform::Window> window_;
    PageWindowHost host_;
    std::shared_ptr<AssistantOutputHistoryWebView> webView_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    std::vector<runtime::Subscription> observers_;
    runtime::TaskScope tasks_{"AssistantOutputHistoryWindowController"};
};

} // namespace nuvlo
