#include "App/Conversation/DetachedConversationThreadWindowController.h"

#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowChrome.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

DetachedConversationThreadWindowController::DetachedConversationThreadWindowController(
    std::string conversationId, platform::Rect initialFrame, std::function<void(const std::string&)> onDismiss)
    : conversationId_(std::move(conversationId))
    , initialFrame_(initialFrame)
    , onDismiss_(std::move(onDismiss))
{
}

DetachedConversationThreadWindowController::~DetachedConversationThreadWindowController() = default;

void DetachedConversationThreadWindowController::show()
{
    auto window = NuvloBoardWindowChrome::makeWindow(initialFrame_, {400, 300}, "Conversation");
    std::weak_ptr<DetachedConversationThreadWindowController> weak = weak_from_this();
    window_.open(window, [weak] {
        if (auto self = weak.lock())
            self->windowClosed();
    });
    host_ = NuvloBoardWebView::make(std::nullopt, NuvloBoardWebViewEntryPage::conversation, conversationId_,
                                    NuvloBoardConversationPresentation::thread);
    auto with = [weak](void (*action)(DetachedConversationThreadWindowController&)) {
        return [weak, action] {
            if (auto self = weak.lock())
                action(*self);
        };
    };
    host_->onClose = with([](DetachedConversationThreadWindowController& self) { self.dismiss(); });
    host_->onMinimize = with([](DetachedConversationThreadWindowController& self) {
        if (self.window())
            self.window()->miniaturize();
    });
    host_->onCollapseRequested = with([](DetachedConversationThreadWindowController& self) {
        if (self.collapseController_)
            self.collapseController_->setCollapsed(true);
    });
    host_->onExpandRequested = with([](DetachedConversationThreadWindowController& self) {
        if (self.collapseController_)
            self.collapseController_->setCollapsed(false);
    });
    NuvloBoardWindowChrome::mountPage(window, *host_, initialFrame_.size, false);
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    collapseController_ = std::make_unique<WindowCollapseController>(window, compactSize, initialFrame_.size);
    host_->loadContent();
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    refreshAppearance();
    window->makeKeyAndOrderFront();
}

void DetachedConversationThreadWindowController::bringToFront()
{
    const auto& window = window_.window();
    if (!window)
        return;
    if (window->isMiniaturized())
        window->deminiaturize();
    window->makeKeyAndOrderFront();
}

void DetachedConversationThreadWindowController::refreshAppearance()
{
    if (host_)
        host_->emitThemeChanged();
}

void DetachedConversationThreadWindowController::dismiss() { window_.close(); }

void DetachedConversationThreadWindowController::windowClosed()
{
    const auto keep = shared_from_this();
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    keyboardShortcuts_.reset();
    if (auto host = std::exchange(host_, nullptr))
        host->tearDown();
    collapseController_.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (const auto dismissed = onDismiss_)
        dismissed(conversationId_);
}

} // namespace nuvlo
