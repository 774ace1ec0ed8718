#include "App/PowerUserGuide/PowerUserGuideWindowController.h"

#include <boost/asio/post.hpp>

#include "App/PowerUserGuide/PowerUserGuideHotkeys.h"
#include "App/PowerUserGuide/PowerUserGuidePanelWebView.h"
#include "Platform/Application.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size guideWindowSize{900, 700};
constexpr platform::Size guideMinimumSize{760, 520};
constexpr double guideDragHeight = 48;
constexpr double guideDragTrailing = 40;

} // namespace

std::shared_ptr<PowerUserGuideWindowController>& PowerUserGuideWindowController::sharedSlot()
{
    static std::shared_ptr<PowerUserGuideWindowController> instance;
    return instance;
}

PowerUserGuideWindowController& PowerUserGuideWindowController::shared(APIClient* client)
{
    auto& slot = sharedSlot();
    if (!slot)
        slot = make(client ? *client : APIClient::shared(), [] { return HotkeyService::shared().hotkeyBindings; });
    return *slot;
}

std::shared_ptr<PowerUserGuideWindowController> PowerUserGuideWindowController::make(APIClient& client,
                                                                                     ServiceBindings serviceBindings,
                                                                                     WebViewOptions webViewOptions)
{
    return std::shared_ptr<PowerUserGuideWindowController>(
        new PowerUserGuideWindowController(client, std::move(serviceBindings), std::move(webViewOptions)));
}

PowerUserGuideWindowController::PowerUserGuideWindowController(APIClient& client, ServiceBindings serviceBindings,
                                                               WebViewOptions webViewOptions)
    : client_(client)
    , serviceBindings_(std::move(serviceBindings))
    , webViewOptions_(webViewOptions ? std::move(webViewOptions) : WebViewOptions(WebViewBackendAccess::defaultOptions))
{
}

PowerUserGuideWindowController::~PowerUserGuideWindowController()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
}

void PowerUserGuideWindowController::show()
{
    auto& application = *platform::environment().application;
    if (host_.isOpen()) {
        host_.bringForward();
        application.activate(true);
        return;
    }
    build();
    webViewHost_->loadContent();
    if (!host_.isOpen())
        return;
    host_.window()->makeKeyAndOrderFront();
    application.activate(true);
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    startObservingHotkeys();
}

void PowerUserGuideWindowController::build()
{
    auto& windows = *platform::environment().windows;
    auto window = CustomBorderlessWindow::make(windows, {{0, 0}, guideWindowSize});
    std::weak_ptr<PowerUserGuideWindowController> weak = weak_from_this();
    // A window still closing ends its page first, before anything of the new one is made.
    host_.open(window, [weak] {
        if (auto self = weak.lock())
            self->cleanup();
    });
    configureCustomChromeWindow(window, "Nuvlo's Capabilities", false);
    auto limits = window->sizeLimits();
    limits.contentMinSize = guideMinimumSize;
    window->setSizeLimits(limits);
    const auto key = windows.keyWindow();
    const auto screen = key && key->screen() ? key->screen() : windows.mainScreen();
    if (screen) {
        const auto& visible = screen->visibleFrame;
        window->setFrame({{visible.midX() - guideWindowSize.width / 2, visible.midY() - guideWindowSize.height / 2},
                          guideWindowSize});
    } else {
        window->center();
    }
    webViewHost_ = PowerUserGuidePanelWebView::make(webViewOptions_());
    webViewHost_->hotkeysPayload = PowerUserGuideHotkeys::payload(serviceBindings_());
    // Asked from inside the page's message or its load: the window goes on the next turn.
    const auto takeDown = [weak] {
        if (auto self = weak.lock())
            self->host_.closeOnNextTurn();
    };
    webViewHost_->onDismiss = takeDown;
    webViewHost_->onNavigationFailed = takeDown;
    const auto& view = webViewHost_->webView();
    view->setFrame({{0, 0}, guideWindowSize});
    view->setAutoresizing({true, true});
    window->addWebView(view);
    WebKitWindowChromeAppearance::apply(window);
    WindowDragAreaView::installAlongTop(*view, guideDragHeight, 0, guideDragTrailing);
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
}

void PowerUserGuideWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->call("onThemeChanged",
                           {{"theme", AestheticWebPayload::themePayload()}, {"fonts", AestheticWebPayload::fontPayload()}});
}

void PowerUserGuideWindowController::startObservingHotkeys()
{
    hotkeyObservers_.clear();
    std::weak_ptr<PowerUserGuideWindowController> weak = weak_from_this();
    const auto changed = [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            self->hotkeysMayHaveChanged();
    };
    auto& notifications = *platform::environment().notifications;
    hotkeyObservers_.push_back(notifications.addObserver(std::string(hotkeyStateChangedNotification), changed));
    hotkeyObservers_.push_back(notifications.addObserver(std::string(hotkeyBindingsChangedNotification), changed));
    hotkeysMayHaveChanged();
}

void PowerUserGuideWindowController::hotkeysMayHaveChanged()
{
    tasks_.spawn("guide hot keys", [](std::weak_ptr<PowerUserGuideWindowController> weak, APIClient& client)
                                       -> boost::asio::awaitable<void> {
        const auto payload = co_await PowerUserGuideHotkeys::fetchPayload(client);
        const auto self = weak.lock();
        if (!payload || !self || !self->host_.isOpen() || !self->webViewHost_)
            co_return;
        self->webViewHost_->hotkeysPayload = *payload;
        self->webViewHost_->call("onHotkeysChanged", {{"hotkeys", *payload}});
    }(weak_from_this(), client_));
}

void PowerUserGuideWindowController::cleanup()
{
    hotkeyObservers_.clear();
    if (auto host = std::exchange(webViewHost_, nullptr)) {
        host->tearDown();
        // Let go on the next turn: the page's own message may still be unwinding.
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [host] {});
    }
    if (auto shortcuts = std::exchange(keyboardShortcuts_, nullptr))
        shortcuts->cleanup();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
}

} // namespace nuvlo
