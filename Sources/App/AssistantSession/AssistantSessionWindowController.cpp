#include "App/AssistantSession/AssistantSessionWindowController.h"

#include <algorithm>
#include <cmath>

#include <boost/asio/post.hpp>

#include "App/AssistantSession/AssistantSessionBridgeController.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Appearance/AssistantSessionThemeSnapshot.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

// Closed windows whose sessions still have tasks under way. Never released: a session still
// waiting when the process ends must not be torn down after the runtime it runs on.
std::vector<std::shared_ptr<AssistantSessionWindowController>>& retiringAssistantWindows()
{
    static auto* const retiring = new std::vector<std::shared_ptr<AssistantSessionWindowController>>();
    return *retiring;
}

// The session once the start delay has passed; none when it is gone or its window closed
// meanwhile, which ends the session for good.
boost::asio::awaitable<std::shared_ptr<AssistantSessionViewModel>> afterStartDelay(std::weak_ptr<AssistantSessionViewModel> weak)
{
    co_await runtime::sleepFor(AssistantSessionWindowController::startDelay);
    auto model = weak.lock();
    co_return model && !model->isCanceled ? model : nullptr;
}

bool assistantSizesMatch(platform::Size size, AssistantSessionWindowController::Size target)
{
    return std::abs(size.width - target.first) <= 0.5 && std::abs(size.height - target.second) <= 0.5;
}

} // namespace

std::shared_ptr<AssistantSessionWindowController>& AssistantSessionWindowController::sharedController()
{
    static std::shared_ptr<AssistantSessionWindowController> controller;
    return controller;
}

AssistantSessionWindowController::AssistantSessionWindowController(std::shared_ptr<AssistantSessionViewModel> model)
    : viewModel(std::move(model))
{
}

AssistantSessionWindowController::~AssistantSessionWindowController() { tasks_.close(); }

void AssistantSessionWindowController::show(APIClient* client)
{
    if (const auto& current = sharedController(); current && current->window_) {
        const auto& window = current->window_;
        window->setLevel(platform::WindowLevel::floating);
        if (window->isMiniaturized())
            window->deminiaturize();
        window->orderFront();
        return;
    }
    presentWindow(AssistantSessionViewModel::make(client));
}

std::shared_ptr<AssistantSessionWindowController>
AssistantSessionWindowController::presentWindow(std::shared_ptr<AssistantSessionViewModel> viewModel,
                                                std::optional<Size> initialContentSize)
{
    auto controller = std::make_shared<AssistantSessionWindowController>(std::move(viewModel));
    controller->makeWindow();
    controller->place(initialContentSize.value_or(AssistantSessionWindowController::initialContentSize));
    controller->window_->orderFront();
    return controller;
}

void AssistantSessionWindowController::makeWindow()
{
    window_ = CustomBorderlessWindow::make(*platform::environment().windows, {{0, 0}, {initialContentSize.first, initialContentSize.second}});
    window_->setLevel(platform::WindowLevel::floating);
    auto traits = window_->traits();
    traits.collectionBehavior = {.canJoinAllSpaces = true, .ignoresCycle = true, .fullScreenAuxiliary = true};
    traits.hidesOnDeactivate = false;
    traits.movableByBackground = true;
    traits.hasShadow = false;
    traits.isOpaque = false;
    window_->setTraits(traits);
    window_->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    if (!BlueprintRevealVisibilityReporter::installedReporter(*window_))
        BlueprintRevealVisibilityReporter::attach(window_);

    std::weak_ptr<AssistantSessionWindowController> weak = weak_from_this();
    cancellables_.push_back(viewModel->idealSizeUpdateRequest.subscribe([weak](double width, double height) {
        if (auto self = weak.lock())
            self->resizeWindow(width, height);
    }));
    cancellables_.push_back(platform::environment().notifications->addObserver(
        "CloseAssistantSessionWidgetRequest", [weak](const platform::Notification& request) {
            // A request names the session whose window it closes.
            auto self = weak.lock();
            if (self && self->window_ && request.sender.lock().get() == static_cast<const void*>(self->viewModel.get()))
                self->window_->close();
        }));
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window_);

    webView_ = AssistantSessionWebView::make();
    const auto& view = webView_->webView();
    view->setFrame(window_->contentView()->bounds());
    view->setAutoresizing({true, true});
    window_->addWebView(view);
    bridge_ = AssistantSessionBridgeController::make(viewModel, webView_);
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    refreshAppearance();
    wireWebView();
    dragAreaView_ = WindowDragAreaView::installAlongTop(*view, 44, 136, 56);
    webView_->loadContent();

    sharedController() = shared_from_this();
    host_.open(window_, [weak] {
        if (auto self = weak.lock())
            self->windowWillClose();
    });
    viewModel->onMinimize = [window = std::weak_ptr(window_)] {
        if (auto shown = window.lock())
            shown->miniaturize();
    };
    // The borderless look: the page's own rounded corners, nothing clipped.
    const auto content = window_->contentView();
    content->setWantsLayer(true);
    content->layer().backgroundColor = platform::Color::sRGB(0, 0, 0, 0);
    content->layer().cornerRadius = cornerRadius;
    content->layer().masksToBounds = false;
}

void AssistantSessionWindowController::wireWebView()
{
    std::weak_ptr<AssistantSessionWindowController> weak = weak_from_this();
    webView_->onIntent = [weak](const boost::json::object& intent) {
        if (auto self = weak.lock())
            self->bridge_->handle(intent);
    };
    webView_->onModelPickerSelection = [weak](const std::string& modelId) {
        if (auto self = weak.lock())
            self->bridge_->handle({{"type", "selectModel"}, {"modelId", modelId}});
    };
    webView_->onResize = [weak](double width, double height) {
        if (auto self = weak.lock())
            self->resizeWindow(width, height);
    };
    webView_->onReady = [weak] {
        if (auto self = weak.lock())
            self->bridge_->sendInitialSnapshot();
    };
}

void AssistantSessionWindowController::place(Size contentSize)
{
    const auto screen = platform::environment().windows->mainScreen();
    const auto origin = screen ? platform::Point{screen->visibleFrame.maxX() - contentSize.first - screenMargin,
                                                 screen->visibleFrame.maxY() - contentSize.second - screenMargin}
                               : window_->frame().origin;
    window_->setFrame({origin, {contentSize.first, contentSize.second}});
}

void AssistantSessionWindowController::resizeWindow(double width, double height)
{
    if (!window_)
        return;
    const auto visible = PageGivenSize::visibleFrameFor(*window_);
    const auto available = visible ? visible->size : platform::Size{width, height};
    const auto bounded = PageGivenSize::boundedTo(
        {width, height}, minimumSize,
        {std::max(minimumSize.width, available.width - 2 * screenMargin), std::max(minimumSize.height, available.height - 2 * screenMargin)});
    if (!bounded)
        return;
    const Size target{bounded->width, bounded->height};
    // The user may have resized the window since: the same request again leaves it as it is.
    if (lastAutomaticResizeTarget_ && std::abs(lastAutomaticResizeTarget_->first - target.first) <= 0.5 &&
        std::abs(lastAutomaticResizeTarget_->second - target.second) <= 0.5)
        return;
    lastAutomaticResizeTarget_ = target;
    const auto frame = window_->frame();
    if (assistantSizesMatch(frame.size, target))
        return;
    double x = frame.maxX() - target.first;
    double y = frame.maxY() - target.second;
    if (visible) {
        // When the bounds cross, the upper one wins.
        x = std::min(std::max(x, visible->minX() + screenMargin), visible->maxX() - target.first - screenMargin);
        y = std::min(std::max(y, visible->minY() + screenMargin), visible->maxY() - target.second - screenMargin);
    }
    const bool animate = !(AestheticSystem::user().blueprintReveal && !hasResizedWindow_);
    hasResizedWindow_ = true;
    window_->setFrame({{x, y}, {target.first, target.second}}, animate);
}

void AssistantSessionWindowController::refreshAppearance()
{
    if (webView_)
        webView_->sendThemeChanged(AssistantSessionThemeSnapshot::currentJSON());
}

void AssistantSessionWindowController::showFromSetupAssistant(
    std::string instruction, std::optional<std::string> contextText, std::optional<std::string> applicationName,
    std::optional<std::string> modelId, std::function<void(std::optional<std::string>)> onSessionStarted,
    std::function<void(SetupAssistantSessionTerminalOutcome)> onSessionTerminal, APIClient* client)
{
    if (const auto current = sharedController(); current && current->window_)
        current->window_->close();
    auto model = AssistantSessionViewModel::make(client);
    model->publish(model->detectedApplicationName, applicationName.value_or("Setup Assistant"));
    model->publish(model->shouldPersistUI, true);
    const auto [width, height] = model->idealWindowSizeForCurrentModality();
    model->currentIdealWidgetWidth = width;
    model->currentIdealWidgetHeight = height;
    // Sent before the window exists: the window starts at its initial size.
    model->idealSizeUpdateRequest.send(width, height);
    const auto controller = presentWindow(model);
    if (onSessionStarted || onSessionTerminal)
        controller->observeSetupAssistantStatus(std::move(onSessionStarted), std::move(onSessionTerminal));
    controller->tasks_.spawn("setup assistant start",
                             [](std::weak_ptr<AssistantSessionViewModel> weak, std::string instruction, std::string context,
                                std::optional<std::string> modelId) -> boost::asio::awaitable<void> {
                                 auto waiting = afterStartDelay(std::move(weak));
                                 const auto model = co_await std::move(waiting);
                                 if (!model)
                                     co_return;
                                 auto flow = model->startAssistantSessionFlowFromSetup(std::move(instruction), std::move(context),
                                                                                       std::move(modelId));
                                 co_await std::move(flow);
                             }(model, std::move(instruction), contextText.value_or(""), std::move(modelId)));
}

void AssistantSessionWindowController::observeSetupAssistantStatus(
    std::function<void(std::optional<std::string>)> onSessionStarted,
    std::function<void(SetupAssistantSessionTerminalOutcome)> onSessionTerminal)
{
    auto started = std::make_shared<bool>(false);
    auto terminal = std::make_shared<bool>(false);
    std::weak_ptr<AssistantSessionViewModel> weak = viewModel;
    const auto report = [weak, started, terminal, onSessionStarted, onSessionTerminal](AssistantSessionStatus status) {
            const auto model = weak.lock();
            if (!model)
                return;
            if ((status == AssistantSessionStatus::completed || status == AssistantSessionStatus::failed) && !*terminal) {
                *terminal = true;
                if (!onSessionTerminal)
                    return;
                auto result = model->assistantOutput.get().empty() ? model->combinedResult.get() : model->assistantOutput.get();
                onSessionTerminal({model->sessionId, status == AssistantSessionStatus::completed ? "completed" : "failed",
                                   result.empty() ? std::nullopt : std::optional(result), model->errorMessage.get()});
            } else if (status == AssistantSessionStatus::running && !*started) {
                *started = true;
                if (model->sessionId && !model->sessionId->empty() && onSessionStarted)
                    onSessionStarted(model->sessionId);
            }
        };
    // Reported on a later turn, as the session's own updates of the same turn (its error) land.
    cancellables_.push_back(viewModel->assistantSessionStatus.subscribeToChanges([report](AssistantSessionStatus status) {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [report, status] { report(status); });
    }));
}

void AssistantSessionWindowController::show(const AssistantSessionRehydrateResponse& response,
                                            AssistantSessionRefinementInput input, APIClient* client)
{
    if (const auto current = sharedController(); current && current->window_)
        current->window_->close();
    auto model = AssistantSessionViewModel::make(client);
    model->sessionId = response.sessionId;
    model->publish(model->assistantOutput, response.outputText);
    model->publish(model->transcriptionText, response.userRequest.value_or(""));
    model->publish(model->ocrText, response.contextText);
    model->publish(model->assistantSessionStatus, AssistantSessionStatus::completed);
    model->publish(model->transcriptionStatus, AssistantSessionStatus::completed);
    model->publish(model->ocrStatus, AssistantSessionStatus::completed);
    model->publish(model->errorMessage, std::nullopt);
    model->publish(model->shouldPersistUI, true);
    model->updateIdealSizes(true);
    const auto controller = presentWindow(model, Size{model->currentIdealWidgetWidth, model->currentIdealWidgetHeight});
    if (input == AssistantSessionRefinementInput::typed) {
        model->enterRefinementMode();
        model->publish(model->typedRefinementRequestSerial, model->typedRefinementRequestSerial.get() + 1);
        return;
    }
    controller->tasks_.spawn("voice refinement start",
                             [](std::weak_ptr<AssistantSessionViewModel> weak) -> boost::asio::awaitable<void> {
                                 auto waiting = afterStartDelay(std::move(weak));
                                 if (const auto model = co_await std::move(waiting)) {
                                     model->enterRefinementMode();
                                     co_await model->startRefinementRecording();
                                 }
                             }(model));
}

void AssistantSessionWindowController::windowWillClose()
{
    auto self = shared_from_this();
    if (sharedController() == self)
        sharedController().reset();
    viewModel->audioCaptureService()->stopRecording(false, std::nullopt, std::nullopt);
    viewModel->publish(viewModel->errorMessage, std::nullopt);
    // Whoever still holds them, nothing of the closed window's page or session acts later.
    viewModel->endWithWindow();
    bridge_->close();
    cancellables_.clear();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (keyboardShortcuts_)
        keyboardShortcuts_->cleanup();
    keyboardShortcuts_.reset();
    webView_->tearDown();
    viewModel->onMinimize = {};
    // Whoever still holds this controller (a hot-key press waiting on a late read), it lets go of
    // the window and its page at the close; they end on the next turn, as the close may still be
    // unwinding inside either.
    boost::asio::post(runtime::Runtime::current().mainExecutor(),
                      [window = std::exchange(window_, nullptr), page = std::exchange(webView_, nullptr),
                       bridge = std::exchange(bridge_, nullptr), drag = std::exchange(dragAreaView_, nullptr)] {});
    retiringAssistantWindows().push_back(self);
    tasks_.spawn("assistant session retire", retire(viewModel, self));
}

boost::asio::awaitable<void> AssistantSessionWindowController::retire(std::shared_ptr<AssistantSessionViewModel> viewModel,
                                                                      std::weak_ptr<AssistantSessionWindowController> weak)
{
    co_await viewModel->settled();
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak] {
        auto& retiring = retiringAssistantWindows();
        const auto self = weak.lock();
        std::erase_if(retiring, [&](const auto& kept) { return kept == self; });
    });
}

} // namespace nuvlo
