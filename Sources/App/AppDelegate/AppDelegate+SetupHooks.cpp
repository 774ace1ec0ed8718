// The setup's hooks on the delegate: which setup window opens (the permissions window while a
// required permission is missing, otherwise the setup assistant) and the "Resume Setup" toast,
// offered at most once per launch. Each setup window is kept while it is open; closing it by any
// means forgets it, so the next request builds a new one.
#include <chrono>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"
#include "App/Onboarding/SetupPermissionsStatusEvaluator.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Window.h"
#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"

namespace nuvlo {

namespace {

constexpr platform::Size permissionsContentSize{948, 712};
constexpr platform::Size setupAssistantContentSize{1188, 892};
constexpr const char* setupAssistantTitle = "Nuvlo Setup Assistant";

std::string permissionsWindowTitle(bool autoPresented, bool isReturningUserCheck)
{
    if (isReturningUserCheck)
        return "Welcome Back";
    return autoPresented ? "Nuvlo Permissions Required" : "Nuvlo Permissions Setup";
}

// A setup window centred in the visible frame of the key window's screen, else the main screen's.
std::shared_ptr<platform::Window> makeSetupWindow(const std::string& title, platform::Size size)
{
    auto& windows = *platform::environment().windows;
    auto window = CustomBorderlessWindow::make(windows, {{0, 0}, size});
    configureCustomChromeWindow(window, title, false);
    const auto key = windows.keyWindow();
    auto screen = key ? key->screen() : std::nullopt;
    if (!screen)
        screen = windows.mainScreen();
    if (screen) {
        const auto& visible = screen->visibleFrame;
        window->setFrame({{visible.midX() - size.width / 2, visible.midY() - size.height / 2}, size});
    }
    return window;
}

} // namespace

void AppDelegate::keepSetupWindow(std::shared_ptr<platform::Window> AppDelegate::*field, std::shared_ptr<platform::Window> window)
{
    static const char closeObserverKey = 0;
    std::weak_ptr<platform::Window> weakWindow = window;
    auto observer = window->observe([weak = weak_from_this(), field, weakWindow](platform::WindowEvent event) {
        auto self = weak.lock();
        if (event != platform::WindowEvent::willClose || !self)
            return;
        if ((*self).*field == weakWindow.lock())
            ((*self).*field).reset();
    });
    // The window keeps its own observer; the observer holds neither the window nor the delegate.
    window->setAssociatedObject(&closeObserverKey, std::make_shared<runtime::Subscription>(std::move(observer)));
    this->*field = std::move(window);
    (this->*field)->makeKeyAndOrderFront();
    platform::environment().application->activate(true);
}

void AppDelegate::presentSetupPermissionsWindowFromDelegate(bool autoPresented, bool isReturningUserCheck)
{
    if (setupPermissionsWindow) {
        setupPermissionsWindow->makeKeyAndOrderFront();
        return;
    }
    keepSetupWindow(&AppDelegate::setupPermissionsWindow,
                    makeSetupWindow(permissionsWindowTitle(autoPresented, isReturningUserCheck), permissionsContentSize));
}

void AppDelegate::presentSetupAssistantWindowFromDelegate()
{
    if (setupAssistantWindow) {
        setupAssistantWindow->makeKeyAndOrderFront();
        return;
    }
    keepSetupWindow(&AppDelegate::setupAssistantWindow, makeSetupWindow(setupAssistantTitle, setupAssistantContentSize));
}

void AppDelegate::presentPrimarySetupAssistantFlowFromDelegate()
{
    afterPermissionCheck("setup assistant flow", [](AppDelegate& self, const SetupPermissionsStatusSnapshot& status) {
        if (NuvloRuntimeProfile::skipsFirstRunPermissionGate() || status.allRequiredPermissionsGranted())
            self.presentSetupAssistantWindowFromDelegate();
        else
            self.presentSetupPermissionsWindowFromDelegate(false, false);
    });
}

void AppDelegate::presentSetupPermissionsWindowIfRequiredFromDelegate()
{
    afterPermissionCheck("setup permissions check", [](AppDelegate& self, const SetupPermissionsStatusSnapshot& status) {
        if (!status.allRequiredPermissionsGranted())
            self.presentSetupPermissionsWindowFromDelegate(true, true);
    });
}

void AppDelegate::afterPermissionCheck(std::string name, PermissionStep step)
{
    // A task of its own, so that the check runs after what the caller does next.
    tasks_.spawn(std::move(name), [](std::weak_ptr<AppDelegate> weak, PermissionStep step) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock())
            step(*self, SetupPermissionsStatusEvaluator::currentStatus());
        co_return;
    }(weak_from_this(), std::move(step)));
}

void AppDelegate::presentSetupAssistantResumeToastIfPendingFromDelegate()
{
    tasks_.spawn("setup resume toast", [](std::weak_ptr<AppDelegate> weak, APIClient& api) -> boost::asio::awaitable<void> {
        SetupAssistantPendingStateModel state;
        co_await state.loadFromBackend(api);
        if (auto self = weak.lock())
            self->presentSetupAssistantResumeToastFromDelegate(state);
    }(weak_from_this(), api()));
}

void AppDelegate::presentSetupAssistantResumeToastFromDelegate(const SetupAssistantPendingStateModel& state)
{
    if (hasShownSetupAssistantResumeToastThisLaunch || !state.pendingSetupAssistant || state.reminderDismissed)
        return;
    hasShownSetupAssistantResumeToastThisLaunch = true;
    if (!setupAssistantResumeToastController)
        setupAssistantResumeToastController = std::make_shared<SetupAssistantResumeToastWindowController>();
    const auto weak = weak_from_this();
    // The status item's port gives no screen frame for its button, so there is no anchor.
    setupAssistantResumeToastController->present(
        std::nullopt,
        [weak] {
            if (auto self = weak.lock())
                self->presentSetupAssistantWindowFromDelegate();
        },
        [] {},
        [weak] {
            if (auto self = weak.lock())
                self->tasks_.spawn("setup reminder dismissal", [](APIClient& api) -> boost::asio::awaitable<void> {
                    SetupAssistantPendingStateModel state;
                    co_await state.dismissReminder(api);
                }(self->api()));
        });
}

void AppDelegate::scheduleSetupResumeCheck()
{
    tasks_.spawn("setup resume check", [](std::weak_ptr<AppDelegate> weak) -> boost::asio::awaitable<void> {
        // A cancelled wait counts as done.
        const bool elapsed = co_await runtime::sleepFor(setupResumeCheckDelay);
        (void)elapsed;
        auto self = weak.lock();
        if (self && !self->hasShownSetupAssistantResumeToastThisLaunch)
            self->presentSetupAssistantResumeToastIfPendingFromDelegate();
    }(weak_from_this()));
}

} // namespace nuvlo
