#include "App/AssistantOutputHistory/AssistantOutputHistoryWindowController.h"

#include <boost/asio/post.hpp>

#include "App/AssistantOutputHistory/AssistantOutputHistoryWebView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Appearance/AssistantSessionThemeSnapshot.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

std::shared_ptr<AssistantOutputHistoryWindowController>& AssistantOutputHistoryWindowController::sharedController()
{
    static std::shared_ptr<AssistantOutputHistoryWindowController> controller;
    return controller;
}

AssistantOutputHistoryWindowController::AssistantOutputHistoryWindowController(
    std::shared_ptr<platform::Window> window, std::shared_ptr<AssistantOutputHistoryViewModel> model)
    : viewModel(std::move(model))
    , window_(std::move(window))
{
}

AssistantOutputHistoryWindowController::~AssistantOutputHistoryWindowController() { tasks_.close(); }

void AssistantOutputHistoryWindowController::show(std::optional<platform::Rect> anchorFrame, APIClient* client)
{
    // A panel whose close is under way is not shown again: a new one is built.
    if (const auto& open = sharedController(); open && open->host_.isOpen()) {
        if (open->window_->isMiniaturized())
            open->window_->deminiaturize();
        open->window_->orderFront();
        return;
    }
    auto window = CustomBorderlessWindow::make(*platform::environment().windows, {{0, 0}, contentSize});
    window->setTitle("Vask (Quick Assist) History");
    window->setLevel(platform::WindowLevel::floating);
    auto traits = window->traits();
    traits.collectionBehavior = {.canJoinAllSpaces = true, .ignoresCycle = true, .fullScreenAuxiliary = true};
    traits.hidesOnDeactivate = false;
    traits.movableByBackground = true;
    traits.hasShadow = false;
    traits.isOpaque = false;
    window->setTraits(traits);
    window->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    if (!BlueprintRevealVisibilityReporter::installedReporter(*window))
        BlueprintRevealVisibilityReporter::attach(window);
    auto limits = window->sizeLimits();
    limits.minSize = {500, 350};
    window->setSizeLimits(limits);

    auto controller = std::make_shared<AssistantOutputHistoryWindowController>(
        window, std::make_shared<AssistantOutputHistoryViewModel>(client));
    controller->webView_ = AssistantOutputHistoryWebView::make();
    const auto& view = controller->webView_->webView();
    view->setFrame(window->contentView()->bounds());
    view->setAutoresizing({true, true});
    window->addWebView(view);
    sharedController() = controller;
    controller->wire(anchorFrame.has_value());
    controller->webView_->installDragArea(44);
    controller->webView_->loadContent();
    const auto content = window->contentView();
    content->setWantsLayer(true);
    content->layer().backgroundColor = platform::Color::sRGB(0, 0, 0, 0);
    content->layer().cornerRadius = 16;
    content->layer().masksToBounds = false;
    controller->keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    controller->collapseController_ = std::make_unique<WindowCollapseController>(window, platform::Size{300, 64}, contentSize);
    controller->position(anchorFrame);
    window->orderFront();
}

void AssistantOutputHistoryWindowController::wire(bool anchored)
{
    std::weak_ptr<AssistantOutputHistoryWindowController> weak = weak_from_this();
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    observers_.push_back(platform::environment().notifications->addObserver(
        "AssistantOutputHistoryDidUpdate", [weak](const platform::Notification&) {
            if (auto self = weak.lock(); self && self->webView_)
                self->webView_->sendHistoryUpdated();
        }));
    // Through the one page-window host, so the quit closes the panel with the other page windows.
    host_.open(window_, [weak] {
        if (auto self = weak.lock())
            self->windowWillClose();
    });
    auto& page = *webView_;
    page.onClose = [weak] {
        if (auto self = weak.lock())
            self->host_.closeOnNextTurn();
    };
    page.onMinimize = [weak] {
        if (auto self = weak.lock())
            self->window_->miniaturize();
    };
    page.onToggleChromeCollapse = [weak](bool collapsed) {
        if (auto self = weak.lock())
            self->setChromeCollapsed(collapsed);
    };
    page.onRefineFromHistory = [weak](std::int64_t id, AssistantSessionRefinementInput input) {
        if (auto self = weak.lock())
            self->rehydrateAndShowWidget(id, input);
    };
    page.onReady = [weak, anchored] {
        if (auto self = weak.lock())
            self->webView_->sendInit(self->viewModel->api().baseURL(), anchored, AssistantSessionThemeSnapshot::currentJSON());
    };
}

void AssistantOutputHistoryWindowController::position(const std::optional<platform::Rect>& anchorFrame)
{
    const auto size = window_->frame().size;
    if (anchorFrame) {
        window_->setFrame({{anchorFrame->minX() - anchorGap - size.width, anchorFrame->maxY() - size.height}, size});
        return;
    }
    if (const auto screen = platform::environment().windows->mainScreen()) {
        const auto& visible = screen->visibleFrame;
        window_->setFrame({{visible.minX() + (visible.size.width - size.width) / 2, visible.minY() + (visible.size.height - size.height) / 2},
                           size});
    }
}

void AssistantOutputHistoryWindowController::setChromeCollapsed(bool collapsed)
{
    if (collapseController_)
        collapseController_->setCollapsed(collapsed);
}

void AssistantOutputHistoryWindowController::rehydrateAndShowWidget(std::int64_t assistantOutputId,
                                                                    AssistantSessionRefinementInput input)
{
    viewModel->errorMessage.set(std::nullopt);
    tasks_.spawn("history resume",
                 [](std::weak_ptr<AssistantOutputHistoryWindowController> weak,
                    std::shared_ptr<AssistantOutputHistoryViewModel> model, std::int64_t id,
                    AssistantSessionRefinementInput input) -> boost::asio::awaitable<void> {
                     std::string outputType = "assistant_session";
                     auto resume = model->resumeRefinement(id, std::move(outputType), input);
                     co_await std::move(resume);
                     const auto error = model->errorMessage.get();
                     if (!error)
                         co_return;
                     // Told from a turn of its own, outside the resume's task.
                     boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, message = *error] {
                         if (const auto self = weak.lock(); self && self->webView_)
                             self->webView_->sendHistoryActionError(message);
                     });
                 }(weak_from_this(), viewModel, assistantOutputId, input));
}

void AssistantOutputHistoryWindowController::refreshAppearance()
{
    if (webView_)
        webView_->sendThemeChanged(AssistantSessionThemeSnapshot::currentJSON());
}

void AssistantOutputHistoryWindowController::windowWillClose()
{
    const auto self = shared_from_this();
    observers_.clear();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    keyboardShortcuts_.reset();
    webView_->tearDown();
    if (sharedController() == self)
        sharedController().reset();
    // The page's message that closed the window is still running in the page's task: let go on a
    // later turn.
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [self] {});
}

} // namespace nuvlo
