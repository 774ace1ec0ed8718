#include "App/Conversation/ConversationWindowController.h"

#include <algorithm>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowChrome.h"
#include "App/Conversation/ConversationPresentationCoordinator.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/ConversationWidgetSettingsAPI.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/TextChecks.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

APIClient& conversationClient()
{
    auto* client = ConversationWindowController::client();
    return client ? *client : AgentTaskResultPageServices::installed().client();
}

ConversationPresentationCoordinator& conversationPresentation() { return ConversationPresentationCoordinator::shared(); }

// Failures are silent: the widget works without the backend.
boost::asio::awaitable<void> refreshConversationSettingsCache(APIClient* client)
{
    try {
        auto reading = getConversationWidgetSettings(*client);
        auto settings = co_await std::move(reading);
        client->settingsCaches().cachedConversationWidgetSettings.replace(std::move(settings));
    } catch (const std::exception&) {
    }
}

} // namespace

APIClient*& ConversationWindowController::client()
{
    static APIClient* installed = nullptr;
    return installed;
}

ConversationWindowController::ConversationWindowController() = default;

ConversationWindowController::~ConversationWindowController() { tasks_.close(); }

void ConversationWindowController::show(const std::optional<std::string>& conversationId)
{
    if (!panel_) {
        build();
        navigateToConversation(conversationId);
        return;
    }
    if (panel_->isMiniaturized())
        panel_->deminiaturize();
    platform::environment().application->activate(true);
    panel_->makeKeyAndOrderFront();
    conversationPresentation().standaloneDidBecomeVisible();
    navigateToConversation(conversationId);
    if (webViewHost_)
        webViewHost_->focusConversationComposer();
}

void ConversationWindowController::showWithFreshSettings(std::optional<std::string> conversationId)
{
    tasks_.spawn("conversation widget show",
                 [](std::weak_ptr<ConversationWindowController> weak, APIClient* client,
                    std::optional<std::string> conversationId) -> boost::asio::awaitable<void> {
                     auto refreshing = refreshConversationSettingsCache(client);
                     co_await std::move(refreshing);
                     if (auto self = weak.lock())
                         self->show(conversationId);
                 }(weak_from_this(), &conversationClient(), std::move(conversationId)));
}

void ConversationWindowController::build()
{
    const auto settings = getCachedConversationWidgetSettings(conversationClient());
    auto size = defaultWindowSize;
    if (settings.widgetSize) {
        size = {double(settings.widgetSize->width), double(settings.widgetSize->height)};
        debugPrint("📏 Restoring saved conversation widget size: " + printedWithFraction(size.width) + " x " +
                   printedWithFraction(size.height));
    }
    auto window = NuvloBoardWindowChrome::makeWindow({{0, 0}, size}, {400, 500}, "Conversation", true);
    std::weak_ptr<ConversationWindowController> weak = weak_from_this();
    window->setShouldCloseHandler([weak] {
        if (auto self = weak.lock())
            self->orderOutAndDismiss();
        return false;
    });
    windowEvents_ = window->observe([weak](platform::WindowEvent event) {
        if (auto self = weak.lock())
            self->windowEvent(static_cast<int>(event));
    });
    webViewHost_ = NuvloBoardWebView::make(std::nullopt, NuvloBoardWebViewEntryPage::conversation, std::nullopt,
                                           NuvloBoardConversationPresentation::global);
    wireWebView(*webViewHost_);
    NuvloBoardWindowChrome::mountPage(window, *webViewHost_, size, true);
    webViewHost_->loadContent();
    panel_ = window;
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    refreshAppearance();
    place(*window);
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    collapseController_ = std::make_unique<WindowCollapseController>(
        window, platform::Size{collapsedHeaderWidth, collapsedHeaderHeight}, defaultWindowSize);
    platform::environment().application->activate(true);
    window->makeKeyAndOrderFront();
    webViewHost_->focusConversationComposer();
    conversationPresentation().standaloneDidBecomeVisible();
    tasks_.spawn("conversation widget settings", refreshConversationSettingsCache(&conversationClient()));
}

void ConversationWindowController::place(platform::Window& window)
{
    const auto position = getCachedConversationWidgetSettings(conversationClient()).widgetPosition;
    const auto& server = *platform::environment().windows;
    if (!position) {
        window.center();
        return;
    }
    std::optional<platform::Screen> screen;
    for (const auto& candidate : server.screens())
        if (candidate.identifier == position->screenID) {
            screen = candidate;
            break;
        }
    if (!screen)
        screen = server.mainScreen();
    if (!screen) {
        window.center();
        return;
    }
    const auto visible = screen->visibleFrame;
    const auto size = window.frame().size;
    const double x = std::min(visible.maxX() - size.width, std::max(position->x, visible.minX()));
    const double y = std::min(visible.maxY() - size.height, std::max(position->y, visible.minY()));
    window.setFrame({{x, y}, size});
    debugPrint("📍 Restoring saved conversation widget position: " + printedWithFraction(x) + ", " +
               printedWithFraction(y) + " on screen " + std::to_string(position->screenID));
}

void ConversationWindowController::wireWebView(NuvloBoardWebView& host)
{
    std::weak_ptr<ConversationWindowController> weak = weak_from_this();
    auto with = [weak](void (*action)(ConversationWindowController&)) {
        return [weak, action] {
            if (auto self = weak.lock())
                action(*self);
        };
    };
    host.onClose = with([](ConversationWindowController& self) {
        if (self.panel_)
            self.orderOutAndDismiss();
    });
    host.onMinimize = with([](ConversationWindowController& self) {
        if (self.panel_)
            self.panel_->miniaturize();
    });
    host.onCollapseRequested = with([](ConversationWindowController& self) { self.setCollapsed(true); });
    host.onExpandRequested = with([](ConversationWindowController& self) { self.setCollapsed(false); });
    host.onReady = with([](ConversationWindowController& self) {
        if (self.webViewHost_)
            fadeInWebViewContent(self.webViewHost_->webView());
    });
}

void ConversationWindowController::windowEvent(int raw)
{
    switch (static_cast<platform::WindowEvent>(raw)) {
    case platform::WindowEvent::didMiniaturize:
        conversationPresentation().standaloneDidDismiss();
        break;
    case platform::WindowEvent::didDeminiaturize:
        conversationPresentation().standaloneDidBecomeVisible();
        break;
    case platform::WindowEvent::didResize:
        scheduleSave(pendingSizeSave_, &ConversationWindowController::saveWindowSize);
        break;
    case platform::WindowEvent::didMove:
        scheduleSave(pendingPositionSave_, &ConversationWindowController::saveWindowPosition);
        break;
    case platform::WindowEvent::willClose:
        windowWillClose();
        break;
    default:
        break;
    }
}

void ConversationWindowController::orderOutAndDismiss()
{
    panel_->orderOut();
    conversationPresentation().standaloneDidDismiss();
}

void ConversationWindowController::windowWillClose()
{
    conversationPresentation().standaloneDidDismiss();
    const auto keep = shared_from_this();
    windowEvents_.cancel();
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    if (webViewHost_)
        webViewHost_->tearDown();
    panel_.reset();
    webViewHost_.reset();
    keyboardShortcuts_.reset();
    collapseController_.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
}

void ConversationWindowController::toggle()
{
    const bool shown = panel_ && !panel_->isMiniaturized() && panel_->isVisible() &&
                       platform::environment().application->isActive() && panel_->isKeyWindow();
    if (shown)
        orderOutAndDismiss();
    else
        show();
}

void ConversationWindowController::navigateToConversation(const std::optional<std::string>& conversationId)
{
    if (conversationId && !isBlank(*conversationId) && webViewHost_)
        webViewHost_->navigateToAgentTaskOrigin("conversation", *conversationId);
}

void ConversationWindowController::setCollapsed(bool collapsed)
{
    if (collapseController_ && collapseController_->window())
        collapseController_->setCollapsed(collapsed);
}

void ConversationWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->emitThemeChanged();
}

void ConversationWindowController::scheduleSave(std::optional<runtime::TaskId>& pending,
                                                void (ConversationWindowController::*save)())
{
    if (const auto earlier = std::exchange(pending, std::nullopt))
        tasks_.cancel(*earlier);
    pending = tasks_.spawn("conversation widget save", [](std::weak_ptr<ConversationWindowController> weak,
                                                          void (ConversationWindowController::*save)()) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(saveDelay))
            co_return;
        if (auto self = weak.lock())
            ((*self).*save)();
    }(weak_from_this(), save));
}

void ConversationWindowController::saveWindowSize()
{
    pendingSizeSave_.reset();
    if (!panel_ || (collapseController_ && collapseController_->isCollapsed()))
        return;
    const auto size = panel_->frame().size;
    tasks_.spawn("conversation widget size", [](APIClient* client, double width, double height) -> boost::asio::awaitable<void> {
        auto refreshing = refreshConversationSettingsCache(client);
        co_await std::move(refreshing);
        try {
            auto saving = updateConversationWidgetSize(*client, width, height);
            co_await std::move(saving);
        } catch (const std::exception&) {
        }
    }(&conversationClient(), size.width, size.height));
}

void ConversationWindowController::saveWindowPosition()
{
    pendingPositionSave_.reset();
    const auto screen = panel_ ? panel_->screen() : std::nullopt;
    if (!screen)
        return;
    const auto origin = panel_->frame().origin;
    tasks_.spawn("conversation widget position",
                 [](APIClient* client, double x, double y, std::int64_t screenID) -> boost::asio::awaitable<void> {
                     auto refreshing = refreshConversationSettingsCache(client);
                     co_await std::move(refreshing);
                     try {
                         auto saving = updateConversationWidgetPosition(*client, x, y, screenID);
                         co_await std::move(saving);
                     } catch (const std::exception&) {
                     }
                 }(&conversationClient(), origin.x, origin.y, screen->identifier));
}

} // namespace nuvlo
