// The start-up loading window: one small borderless floating window with the start-up page,
// shown from early in the launch until its view model completes. It grows with the text scale,
// never closes on request, collapses and expands, and is hidden for good by hideWindow(), which
// closes it (as the quit does). The launch installs the view model's completion action, which
// hides the window and drops this controller. Main thread only.
#pragma once

#include <memory>

#include "App/StartupLoading/StartupLoadingViewModel.h"
#include "Platform/Geometry.h"
#include "Support/Appearance/AppearanceRefreshable.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class StartupLoadingWebView;
class WindowCollapseController;
class WindowKeyboardShortcuts;

class StartupLoadingWindowController final : public AppearanceRefreshable,
                                             public std::enable_shared_from_this<StartupLoadingWindowController> {
public:
    static constexpr platform::Size baseContentSize{400, 188};
    static constexpr platform::Size compactSize{400, 64};
    static constexpr double dragAreaHeight = 48;
    static constexpr double dragAreaLeadingInteractiveWidth = 84;

    // Builds, shows and activates the window and starts the view model; `fetchStatus` answers the
    // backend's start-up status.
    static std::shared_ptr<StartupLoadingWindowController> make(StartupLoadingViewModel::StatusFetcher fetchStatus);
    ~StartupLoadingWindowController() override;

    // 400 × 188 points grown by the snapped text scale (never shrunk), rounded.
    static platform::Size contentSize(double textScale);

    // Stops everything and closes the window; only the first call does anything.
    void hideWindow();
    // A close request never closes the window; it completes the view model first.
    bool windowShouldClose();
    void refreshAppearance() override;

    const std::shared_ptr<StartupLoadingViewModel>& viewModel() const { return viewModel_; }
    const std::shared_ptr<StartupLoadingWebView>& webViewHost() const { return webViewHost_; }
    // The window until it closes.
    const std::shared_ptr<platform::Window>& window() const { return window_.window(); }
    WindowCollapseController* collapseController() const { return collapseController_.get(); }
    WindowKeyboardShortcuts* keyboardShortcuts() const { return keyboardShortcuts_.get(); }
    bool didHide() const { return didHide_; }

private:
    StartupLoadingWindowController() = default;

    void build(StartupLoadingViewModel::StatusFetcher fetchStatus);
    void makeWindow(platform::Size size);
    void installBridgeActions();
    void completeViewModel();

    // `action(*this)` when the controller still lives; for the actions it hands out.
    template <class Action>
    auto weakly(Action action)
    {
        return [weak = weak_from_this(), action = std::move(action)](auto&&... args) {
            if (auto self = weak.lock())
                action(*self, std::forward<decltype(args)>(args)...);
        };
    }

    std::shared_ptr<StartupLoadingViewModel> viewModel_;
    std::shared_ptr<StartupLoadingWebView> webViewHost_;
    std::unique_ptr<WindowKeyboardShortcuts> keyboardShortcuts_;
    std::unique_ptr<WindowCollapseController> collapseController_;
    bool didHide_ = false;
    PageWindowHost window_;
};

} // namespace nuvlo
