// The setup's hooks on the delegate: which setup window opens (the permissions window while a
// required permission is missing, otherwise the setup assistant), the two windows with their
// pages, collapse and shortcuts, the restart a page asks for, and the "Resume Setup" toast,
// offered at most once per launch at the status item. Each setup window is kept while it is open;
// closing it by any means forgets it and its helpers, so the next request builds a new one.
#include <chrono>

#include <boost/asio/post.hpp>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Onboarding/SetupAssistantActions.h"
#include "App/Onboarding/SetupAssistantResumeToastWindowController.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "Services/Permissions/SetupPermissionsStatusEvaluator.h"
#include "App/Onboarding/SetupPermissionsWebView.h"
#include "App/Onboarding/SetupTaskPaneController.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Alert.h"
#include "Platform/Application.h"
#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/StatusBar.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Auth/AuthService.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowChromeCollapse.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size permissionsContentSize{948, 712};
constexpr platform::Size permissionsMinimumSize{768, 592};
constexpr platform::Size permissionsMaximumSize{1408, 1252};
constexpr platform::Size setupAssistantContentSize{1188, 892};
constexpr platform::Size setupAssistantMinimumSize{988, 672};
constexpr platform::Size setupAssistantMaximumSize{3008, 3052};
constexpr platform::Size setupCompactSize{300, 64};
constexpr const char* setupAssistantTitle = "Nuvlo Setup Assistant";
// The share of the visible height the setup assistant grows to for its conversation.
constexpr double conversationHeightShare = 0.9;
// The window owns its page.
const char setupPageKey = 0;

std::string permissionsWindowTitle(bool autoPresented, bool isReturningUserCheck)
{
    if (isReturningUserCheck)
        return "Welcome Back";
    return autoPresented ? "Nuvlo Permissions Required" : "Nuvlo Permissions Setup";
}

std::optional<platform::Screen> setupScreen()
{
    auto& windows = *platform::environment().windows;
    const auto key = windows.keyWindow();
    auto screen = key ? key->screen() : std::nullopt;
    return screen ? screen : windows.mainScreen();
}

// A borderless setup window with its content limits, in the light appearance.
std::shared_ptr<platform::Window> makeSetupWindow(const std::string& title, platform::Size size, platform::Size minimum,
                                                  platform::Size maximum)
{
    auto window = CustomBorderlessWindow::make(*platform::environment().windows, {{0, 0}, size});
    window->setResizable(true);
    configureCustomChromeWindow(window, title, false);
    window->setAppearance(platform::Appearance::aqua);
    auto limits = window->sizeLimits();
    limits.contentMinSize = minimum;
    limits.contentMaxSize = maximum;
    window->setSizeLimits(limits);
    return window;
}

// `size` centred in the visible frame of the key window's screen, else the main screen's.
void centreSetupWindow(platform::Window& window, platform::Size size)
{
    if (const auto screen = setupScreen()) {
        const auto& visible = screen->visibleFrame;
        window.setFrame({{visible.midX() - size.width / 2, visible.midY() - size.height / 2}, size});
    }
}

// The page fills the view it is put in.
void fillWith(const std::shared_ptr<platform::View>& host, const std::shared_ptr<platform::View>& page)
{
    page->setFrame(host->bounds());
    page->setAutoresizing({true, true});
    host->addSubview(page);
}

template <class Self>
std::function<void()> setupWeakly(const std::weak_ptr<Self>& weak, void (*action)(Self&))
{
    return [weak, action] {
        if (const auto self = weak.lock())
            action(*self);
    };
}

} // namespace

void AppDelegate::keepSetupWindow(std::shared_ptr<platform::Window> AppDelegate::*field, std::shared_ptr<platform::Window> window,
                                  std::function<void(AppDelegate&)> cleanup)
{
    static const char closeObserverKey = 0;
    std::weak_ptr<platform::Window> weakWindow = window;
    auto observer = window->observe([weak = weak_from_this(), field, weakWindow, cleanup = std::move(cleanup)](platform::WindowEvent event) {
        auto self = weak.lock();
        if (event != platform::WindowEvent::willClose || !self || (*self).*field != weakWindow.lock())
            return;
        cleanup(*self);
        ((*self).*field).reset();
    });
    // The window keeps its own observer; the observer holds neither the window nor the delegate.
    window->setAssociatedObject(&closeObserverKey, std::make_shared<runtime::Subscription>(std::move(observer)));
    this->*field = std::move(window);
    (this->*field)->makeKeyAndOrderFront();
    platform::environment().application->activate(true);
}

void AppDelegate::presentSetupPermissionsWindowFromDelegate(bool autoPresented, bool continueToSetupAssistant,
                                                            bool isReturningUserCheck)
{
    if (setupPermissionsWindow) {
        setupPermissionsWindow->makeKeyAndOrderFront();
        return;
    }
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    SetupPermissionsWebView::Callbacks callbacks;
    callbacks.onRestartRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) { self.restartApplicationFromSetupAssistant(); });
    callbacks.onContinueRequested = [weak, autoPresented, continueToSetupAssistant] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->afterPermissionCheck("setup permissions continue", [autoPresented, continueToSetupAssistant](
                                                                     AppDelegate& self, const SetupPermissionsStatusSnapshot& status) {
            if (!status.allRequiredPermissionsGranted()) {
                self.presentSetupPermissionsWindowFromDelegate(autoPresented, false, false);
                return;
            }
            if (self.setupPermissionsWindow)
                self.setupPermissionsWindow->close();
            if (continueToSetupAssistant)
                self.presentSetupAssistantWindowFromDelegate();
        });
    };
    callbacks.onCloseRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupPermissionsWindow)
            self.setupPermissionsWindow->close();
    });
    callbacks.onMinimizeRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupPermissionsWindow)
            self.setupPermissionsWindow->miniaturize();
    });
    callbacks.onCollapseRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupPermissionsCollapseController)
            self.setupPermissionsCollapseController->setCollapsed(true);
    });
    callbacks.onExpandRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupPermissionsCollapseController)
            self.setupPermissionsCollapseController->setCollapsed(false);
    });
    callbacks.onLoadFailed = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) { self.showSetupPermissionsLoadFailureAlert(); });
    auto page = SetupPermissionsWebView::make(api(), isReturningUserCheck, std::move(callbacks),
                                              WebViewBackendAccess::defaultOptions());

    auto window = makeSetupWindow(permissionsWindowTitle(autoPresented, isReturningUserCheck), permissionsContentSize,
                                  permissionsMinimumSize, permissionsMaximumSize);
    fillWith(window->contentView(), page->webView());
    window->setAssociatedObject(&setupPageKey, page);
    WebKitWindowChromeAppearance::apply(window);
    centreSetupWindow(*window, permissionsContentSize);
    setupPermissionsKeyboardShortcuts = std::make_shared<WindowKeyboardShortcuts>(window);
    setupPermissionsCollapseController =
        std::make_shared<WindowCollapseController>(window, setupCompactSize, permissionsContentSize);
    setupPermissionsThemeCoordinator = page;
    AppearanceRefreshCoordinator::shared().registerHost(page);
    keepSetupWindow(&AppDelegate::setupPermissionsWindow, std::move(window), [](AppDelegate& self) {
        if (const auto coordinator = self.setupPermissionsThemeCoordinator.lock())
            AppearanceRefreshCoordinator::shared().unregisterHost(*coordinator);
        self.setupPermissionsThemeCoordinator.reset();
        self.setupPermissionsKeyboardShortcuts.reset();
        self.setupPermissionsCollapseController.reset();
    });
}

void AppDelegate::presentSetupAssistantWindowFromDelegate()
{
    if (setupAssistantWindow) {
        setupAssistantWindow->makeKeyAndOrderFront();
        return;
    }
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    SetupAssistantWebView::Callbacks callbacks;
    callbacks.onRestartRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) { self.restartApplicationFromSetupAssistant(); });
    callbacks.onCloseRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupAssistantWindow)
            self.setupAssistantWindow->close();
    });
    callbacks.onMinimizeRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupAssistantWindow)
            self.setupAssistantWindow->miniaturize();
    });
    callbacks.onCollapseRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupTaskPaneController)
            self.setupTaskPaneController->windowCollapseChanged(true);
        if (self.setupAssistantCollapseController)
            self.setupAssistantCollapseController->setCollapsed(true);
    });
    callbacks.onExpandRequested = setupWeakly<AppDelegate>(weak, [](AppDelegate& self) {
        if (self.setupAssistantCollapseController)
            self.setupAssistantCollapseController->setCollapsed(false);
        if (self.setupTaskPaneController)
            self.setupTaskPaneController->windowCollapseChanged(false);
    });
    callbacks.onGrowForConversationRequested =
        setupWeakly<AppDelegate>(weak, [](AppDelegate& self) { self.growSetupAssistantWindowForConversation(); });
    auto page = SetupAssistantWebView::make(api(), std::move(callbacks), WebViewBackendAccess::defaultOptions());
    SetupAssistantActionServices actions;
    actions.api = &api();
    actions.auth = &AuthService::shared;
    actions.hotkeys = hotkeyService ? hotkeyService : &HotkeyService::shared();
    actions.capture = &HotkeyRecordingCapture::shared();
    // Pollers and device flows go on after the window closes.
    actions.tasks = &tasks_;
    actions.taskPane = [weak]() -> SetupTaskPaneController* {
        const auto self = weak.lock();
        return self ? self->setupTaskPaneController.get() : nullptr;
    };
    SetupAssistantActions::install(*page, actions);

    auto window = makeSetupWindow(setupAssistantTitle, setupAssistantContentSize, setupAssistantMinimumSize,
                                  setupAssistantMaximumSize);
    auto pageHost = std::make_shared<platform::View>(platform::Rect{{0, 0}, setupAssistantContentSize});
    fillWith(pageHost, page->webView());
    setupTaskPaneController = std::make_shared<SetupTaskPaneController>(window, pageHost, setupAssistantMinimumSize.width);
    fillWith(window->contentView(), setupTaskPaneController->containerView());
    window->setAssociatedObject(&setupPageKey, page);
    WebKitWindowChromeAppearance::apply(window);
    if (const auto screen = setupScreen()) {
        // As large as it may be, yet inside the visible frame.
        const auto& visible = screen->visibleFrame;
        const auto current = window->frame().size;
        const platform::Size size{std::min(visible.size.width, std::max(current.width, setupAssistantMinimumSize.width)),
                                  std::min(visible.size.height, std::max(current.height, setupAssistantMinimumSize.height))};
        centreSetupWindow(*window, size);
    }
    setupAssistantKeyboardShortcuts = std::make_shared<WindowKeyboardShortcuts>(window);
    setupAssistantCollapseController =
        std::make_shared<WindowCollapseController>(window, setupCompactSize, setupAssistantContentSize);
    setupAssistantThemeCoordinator = page;
    AppearanceRefreshCoordinator::shared().registerHost(page);
    keepSetupWindow(&AppDelegate::setupAssistantWindow, std::move(window), [](AppDelegate& self) {
        // The page ends with its window, whoever still holds it.
        if (const auto page = self.setupAssistantThemeCoordinator.lock()) {
            AppearanceRefreshCoordinator::shared().unregisterHost(*page);
            page->close();
        }
        self.setupAssistantThemeCoordinator.reset();
        if (self.setupTaskPaneController) {
            self.setupTaskPaneController->removePane();
            self.setupTaskPaneController->paneWidth = 0;
        }
        self.setupTaskPaneController.reset();
        self.setupAssistantKeyboardShortcuts.reset();
        self.setupAssistantCollapseController.reset();
    });
}

void AppDelegate::growSetupAssistantWindowForConversation()
{
    if (!setupAssistantWindow || (setupAssistantCollapseController && setupAssistantCollapseController->isCollapsed()))
        return;
    auto screen = setupAssistantWindow->screen();
    if (!screen)
        screen = platform::environment().windows->mainScreen();
    if (!screen)
        return;
    const auto& visible = screen->visibleFrame;
    const auto frame = setupAssistantWindow->frame();
    const auto target = std::min(visible.size.height, std::max(frame.size.height, visible.size.height * conversationHeightShare));
    if (target - frame.size.height <= 1)
        return;
    // The top edge stays; the window grows downward and is kept inside the visible frame.
    const platform::Rect grown{{frame.origin.x, frame.maxY() - target}, {frame.size.width, target}};
    const auto placed = WindowChromeCollapse::clamp(grown, visible);
    if (placed != frame)
        setupAssistantWindow->setFrame(placed, true);
}

void AppDelegate::restartApplicationFromSetupAssistant()
{
    const auto& environment = platform::environment();
    const auto bundle = environment.mainBundle ? environment.mainBundle->bundlePath() : std::filesystem::path();
    environment.workspace->openApplication(bundle, true,
                                           [executor = runtime::Runtime::current().mainExecutor()](std::optional<std::string>) {
                                               // Quits even when the new instance did not open.
                                               boost::asio::post(executor, [] { platform::environment().application->terminate(); });
                                           });
}

void AppDelegate::showSetupPermissionsLoadFailureAlert()
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::warning);
    alert->setMessageText("Nuvlo couldn't load its setup screen.");
    alert->setInformativeText("Try restarting the app. If this keeps happening, reinstalling Nuvlo may help.");
    alert->addButton("OK");
    tasks_.spawn("setup load failure alert", [](std::shared_ptr<platform::Alert> alert) -> boost::asio::awaitable<void> {
        co_await alert->runModal();
    }(std::move(alert)));
}

void AppDelegate::presentPrimarySetupAssistantFlowFromDelegate()
{
    afterPermissionCheck("setup assistant flow", [](AppDelegate& self, const SetupPermissionsStatusSnapshot& status) {
        if (NuvloRuntimeProfile::skipsFirstRunPermissionGate() || status.allRequiredPermissionsGranted())
            self.presentSetupAssistantWindowFromDelegate();
        else
            self.presentSetupPermissionsWindowFromDelegate(false, true, false);
    });
}

void AppDelegate::presentSetupPermissionsWindowIfRequiredFromDelegate()
{
    afterPermissionCheck("setup permissions check", [](AppDelegate& self, const SetupPermissionsStatusSnapshot& status) {
        if (!status.allRequiredPermissionsGranted())
            self.presentSetupPermissionsWindowFromDelegate(true, false, true);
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
        auto state = std::make_shared<SetupAssistantPendingStateModel>();
        co_await state->loadFromBackend(api);
        if (auto self = weak.lock())
            self->presentSetupAssistantResumeToastFromDelegate(std::move(state));
    }(weak_from_this(), api()));
}

void AppDelegate::presentSetupAssistantResumeToastFromDelegate(std::shared_ptr<SetupAssistantPendingStateModel> state)
{
    if (hasShownSetupAssistantResumeToastThisLaunch || !state->pendingSetupAssistant.get() || state->reminderDismissed.get())
        return;
    hasShownSetupAssistantResumeToastThisLaunch = true;
    if (!setupAssistantResumeToastController)
        setupAssistantResumeToastController = std::make_shared<SetupAssistantResumeToastWindowController>();
    std::optional<platform::Rect> anchor;
    if (statusBarManager && statusBarManager->statusBarItem.statusItem)
        anchor = statusBarManager->statusBarItem.statusItem->buttonWindowFrame();
    const auto weak = weak_from_this();
    setupAssistantResumeToastController->present(
        anchor,
        [weak] {
            if (auto self = weak.lock())
                self->presentSetupAssistantWindowFromDelegate();
        },
        [] {},
        [weak, state] {
            if (auto self = weak.lock())
                self->tasks_.spawn("setup reminder dismissal",
                                   [](std::shared_ptr<SetupAssistantPendingStateModel> state, APIClient& api) -> boost::asio::awaitable<void> {
                                       co_await state->dismissReminder(api);
                                   }(state, self->api()));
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
