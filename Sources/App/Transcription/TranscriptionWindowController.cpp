#include "App/Transcription/TranscriptionWindowController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "App/Transcription/TranscriptionBridgeController.h"
#include "App/Transcription/TranscriptionErrorPopoverView.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Popover.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Runtime/StartedLater.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/EventSocket/WebSocketService_Transcription.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/Settings/TranscriptionWidgetGeometry.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Appearance/TranscriptionThemeSnapshot.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/FloatingPanelTraits.h"
#include "Support/Windows/WindowChromeCollapse.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo {

namespace {

using ControllerState = TranscriptionHotkeyGestureState::ControllerState;
using Lifecycle = TranscriptionRecordingLifecycle;
using platform::Rect;
using platform::Size;

constexpr double unlimited = std::numeric_limits<double>::max();

bool isStarting(const TranscriptionWidgetViewModel& model)
{
    return model.recordingLifecycle.get() == Lifecycle::starting || model.pendingAutoStartRecording;
}

Size minSize(Size a, Size b) { return {std::min(a.width, b.width), std::min(a.height, b.height)}; }
Size maxSize(Size a, Size b) { return {std::max(a.width, b.width), std::max(a.height, b.height)}; }

// The client's cached transcription settings replaced by the backend's; a failure changes nothing.
boost::asio::awaitable<void> refreshCachedSettings(APIClient& client)
{
    try {
        const auto body = co_await client.get("/settings/transcription", true);
        auto answer = json::decodeJSON<TranscriptionSettingsResponse>(body);
        client.settingsCaches().cachedTranscriptionSettings.replace(std::move(answer.settings));
    } catch (const std::exception&) {
    }
}

} // namespace

TranscriptionWindowController::TranscriptionWindowController()
    : TranscriptionWindowController(Services{})
{
}

TranscriptionWindowController::TranscriptionWindowController(Services services)
    : services_(std::move(services))
{
}

TranscriptionWindowController::~TranscriptionWindowController()
{
    closeRequestObserver_.cancel();
    minimizedStateObserver_.cancel();
    windowObservers_.clear();
    tasks_.close();
}

WebSocketService& TranscriptionWindowController::socket() const
{
    return services_.webSocket ? *services_.webSocket : WebSocketService::shared();
}

APIClient& TranscriptionWindowController::client() const { return socket().client(); }

runtime::TaskId TranscriptionWindowController::spawn(std::string name, boost::asio::awaitable<void> task)
{
    return tasks_.spawn(std::move(name), runtime::startedLater(std::move(task)));
}

void TranscriptionWindowController::show(bool autoStartRecording)
{
    if (panel_)
        return;
    auto socket = this->socket().shared_from_this();
    spawn("cancel model unload", [](std::shared_ptr<WebSocketService> socket) -> boost::asio::awaitable<void> {
        if (!socket->isConnected.get())
            co_return;
        try {
            co_await socket->transcription().cancelModelUnload();
            debugPrint("🚫 Canceled any scheduled model unloads");
        } catch (const std::exception& error) {
            debugPrint(std::string("⚠️ Failed to cancel model unload: ") + error.what());
        }
    }(socket));

    const auto settings = getCachedTranscriptionSettings(client());
    const bool minimized = settings.isWidgetMinimized;
    Size size = defaultWindowSize;
    if (minimized) {
        size = minimizedWindowSize;
    } else {
        if (settings.widgetSize) {
            size = {double(settings.widgetSize->width), double(settings.widgetSize->height)};
            debugPrint("📏 Restoring saved transcription widget size: " + printedWithFraction(size.width) + " x " + printedWithFraction(size.height));
        }
        savedFullSize_ = size;
    }
    debugPrint("📢 Creating new transcription panel with size: " + printedWithFraction(size.width) + " x " + printedWithFraction(size.height));
    auto panel = makePanel(size, minimized);

    viewModel_ = TranscriptionWidgetViewModel::make(socket, nullptr, services_.hotkeys);
    viewModel_->pendingAutoStartRecording = autoStartRecording;
    if (minimized)
        viewModel_->isMinimized.set(true);

    reactWebView_ = TranscriptionWebView::make();
    const auto& webView = reactWebView_->webView();
    webView->setFrame(panel->contentView()->bounds());
    panel->addWebView(webView);

    std::weak_ptr<TranscriptionWindowController> weak = weak_from_this();
    bridgeController_ = TranscriptionBridgeController::make(
        viewModel_, reactWebView_,
        [weak](const std::string& message) {
            if (auto self = weak.lock())
                self->showErrorPopover(message);
        },
        services_.hotkeys);
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());

    std::weak_ptr<TranscriptionBridgeController> weakBridge = bridgeController_;
    reactWebView_->onIntent = [weakBridge](const boost::json::object& intent) {
        if (auto bridge = weakBridge.lock())
            bridge->handle(intent);
    };
    reactWebView_->onReady = [weakBridge] {
        auto bridge = weakBridge.lock();
        auto output = bridge ? bridge->output() : nullptr;
        if (!output)
            return;
        output->sendInit(TranscriptionThemeSnapshot::currentJSON());
        bridge->emitSnapshot(true);
    };
    reactWebView_->loadContent();
    webView->setWantsLayer(true);
    webView->layer().masksToBounds = false;
    panel_ = panel;
    updateCornerRadius();
    positionPanel(settings);

    collapseController_ = std::make_shared<WindowCollapseController>(panel, minimizedWindowSize, fallbackExpandedSize,
                                                                      [] { return 1.0; });
    panel->orderFront();
    debugPrint("📢 Adding observer for auto-close requests");
    observe();

    auto made = runtime::AsyncStream<bool>::make(runtime::StreamBound{1, runtime::StreamOverflow::dropNewest});
    initializationDone_ = std::make_shared<runtime::AsyncStream<bool>>(std::move(made.first));
    std::weak_ptr<TranscriptionWidgetViewModel> weakModel = viewModel_;
    initializationTask_ = spawn(
        "initialize widget",
        [](std::weak_ptr<TranscriptionWidgetViewModel> weakModel, std::weak_ptr<TranscriptionWindowController> weak,
           std::shared_ptr<runtime::AsyncStream<bool>::Continuation> done, bool autoStart) -> boost::asio::awaitable<void> {
            // The stream ends however the task ends.
            struct Finish {
                std::shared_ptr<runtime::AsyncStream<bool>::Continuation> done;
                ~Finish() { done->finish(); }
            } finish{done};
            if (auto model = weakModel.lock()) {
                auto initializing = model->initialize(autoStart);
                model.reset();
                co_await std::move(initializing);
            }
            if (auto self = weak.lock())
                self->initializationTask_ = 0;
        }(weakModel, weak, made.second, autoStartRecording));
}

std::shared_ptr<platform::Window> TranscriptionWindowController::makePanel(Size size, bool minimized)
{
    auto panel = platform::environment().windows->makeWindow(
        {{0, 0}, size}, {.isPanel = true, .borderless = true, .canBecomeKey = true, .canBecomeMain = false,
                         .nonactivating = true, .resizable = true});
    panel->setTitle("Transcription");
    panel->setLevel(platform::WindowLevel::floating);
    panel->setTraits(floatingPanelTraits());
    BlueprintRevealVisibilityReporter::attach(panel);
    debugPrint("📢 Setting window delegate");
    panel->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    if (minimized) {
        auto limits = panel->sizeLimits();
        limits.contentMinSize = minimizedWindowSize;
        limits.contentMaxSize = minimizedWindowSize;
        panel->setSizeLimits(limits);
    }
    std::weak_ptr<TranscriptionWindowController> weak = weak_from_this();
    windowObservers_.clear();
    windowObservers_.push_back(panel->observe([weak](platform::WindowEvent event) {
        auto self = weak.lock();
        if (!self)
            return;
        if (event == platform::WindowEvent::didResize)
            self->windowDidResize();
        else if (event == platform::WindowEvent::didMove)
            self->windowDidMove();
        else if (event == platform::WindowEvent::willClose)
            self->windowWillClose();
    }));
    panel->setShouldCloseHandler([weak] {
        auto self = weak.lock();
        return self ? self->windowShouldClose() : true;
    });
    return panel;
}

void TranscriptionWindowController::positionPanel(const TranscriptionSettings& settings)
{
    auto& windows = *platform::environment().windows;
    const Rect frame = panel_->frame();
    if (const auto& saved = settings.widgetPosition) {
        const auto screens = windows.screens();
        const auto found = std::find_if(screens.begin(), screens.end(),
                                        [&](const platform::Screen& screen) { return screen.identifier == saved->screenID; });
        const auto screen = found != screens.end() ? std::optional(*found) : windows.mainScreen();
        if (!screen)
            return;
        const Rect visible = screen->visibleFrame;
        const double h = frame.size.height;
        const double savedHeight = settings.widgetSize ? double(settings.widgetSize->height) : h;
        double x = std::max(saved->x, visible.minX());
        x = std::min(x, visible.maxX() - frame.size.width);
        double y = std::max(saved->y + savedHeight - h, visible.minY());
        y = std::min(y, visible.maxY() - h);
        panel_->setFrame({{x, y}, frame.size});
        debugPrint("📍 Restoring saved transcription widget position: " + printedWithFraction(x) + ", " + printedWithFraction(y) +
                   " on screen " + std::to_string(saved->screenID));
        return;
    }
    const auto screen = windows.mainScreen();
    if (!screen)
        return;
    const Rect visible = screen->visibleFrame;
    panel_->setFrame({{visible.maxX() - frame.size.width - 20, visible.maxY() - frame.size.height - 20}, frame.size});
}

void TranscriptionWindowController::observe()
{
    auto& notifications = *platform::environment().notifications;
    std::weak_ptr<TranscriptionWindowController> weak = weak_from_this();
    // Replaced, never added twice, at each opening.
    closeRequestObserver_ = notifications.addObserver("CloseTranscriptionWidgetRequest", [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            self->hide();
    });
    minimizedStateObserver_ = notifications.addObserver("MinimizedStateChanged", [weak](const platform::Notification&) {
        if (auto self = weak.lock())
            self->applyMinimizedState(true);
    });
}

void TranscriptionWindowController::updateCornerRadius()
{
    if (!panel_ || !reactWebView_)
        return;
    const auto& view = reactWebView_->webView();
    view->setWantsLayer(true);
    view->layer().masksToBounds = true;
    view->layer().cornerRadius = viewModel_ && viewModel_->isMinimized.get() ? 12 : 16;
}

void TranscriptionWindowController::refreshAppearance()
{
    auto output = bridgeController_ ? bridgeController_->output() : nullptr;
    if (output)
        output->sendThemeChanged(TranscriptionThemeSnapshot::currentJSON());
}

void TranscriptionWindowController::showErrorPopover(const std::string& message)
{
    if (!panel_ || !reactWebView_)
        return;
    if (auto shown = std::exchange(errorPopover_, nullptr))
        shown->close();
    auto popover = platform::environment().popovers->makePopover();
    popover->setBehavior(platform::PopoverBehavior::transient);
    popover->setContentSize(Size{240, 96});
    popover->setContentView(std::make_shared<TranscriptionErrorPopoverView>(
        message, AestheticSystem::Colors::errorBase(), AestheticSystem::user().textColor));
    errorPopover_ = popover;
    const auto& view = *reactWebView_->webView();
    const Rect bounds = view.bounds();
    const Rect anchor{{std::max(bounds.maxX() - 20, 0.0), std::max(bounds.maxY() - 20, 0.0)},
                      {std::min(bounds.size.width, 20.0), std::min(bounds.size.height, 20.0)}};
    popover->show(anchor, view, platform::RectEdge::maxY);
    panel_->makeKeyAndOrderFront();
}

void TranscriptionWindowController::hide()
{
    if (!panel_)
        return;
    auto model = viewModel_;
    // A compact toggle just before must not keep the recording from being handed over.
    if (model && model->preventRecordingStop.get()) {
        model->objectWillChange.send();
        model->preventRecordingStop.set(false);
    }
    if (model && model->isRecording.get())
        model->stopRecording();
    APIClient* client = &this->client();
    auto socket = this->socket().shared_from_this();
    spawn("schedule model unload", [](APIClient* client, std::shared_ptr<WebSocketService> socket) -> boost::asio::awaitable<void> {
        const auto delay = getCachedTranscriptionSettings(*client).modelUnloadDelay;
        debugPrint("📋 Transcription widget closing, unload delay set to: " + std::to_string(delay) + " seconds");
        if (delay < 0) {
            debugPrint("⚠️ Invalid unload delay: " + std::to_string(delay) + ", skipping unload");
            co_return;
        }
        if (!socket->isConnected.get()) {
            debugPrint("⚠️ WebSocket not connected, cannot schedule model unload");
            co_return;
        }
        debugPrint("📢 Attempting to schedule model unload via WebSocket");
        try {
            co_await socket->transcription().scheduleModelUnload(int(delay));
            debugPrint("⏲️ Model unload scheduled successfully");
        } catch (const std::exception& error) {
            debugPrint(std::string("❌ Failed to schedule model unload: ") + error.what());
        }
    }(client, socket));
    debugPrint("📢 Cleaning up view model and window");
    if (model)
        model->cleanup();
    std::weak_ptr<TranscriptionWindowController> weak = weak_from_this();
    spawn("clean up widget", [](std::weak_ptr<TranscriptionWindowController> weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock())
            self->cleanUpWindow();
        co_return;
    }(weak));
}

void TranscriptionWindowController::cleanUpWindow()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (viewModel_)
        viewModel_->cleanup();
    if (panel_)
        panel_->close();
    panel_.reset();
    windowObservers_.clear();
    viewModel_.reset();
    if (auto popover = std::exchange(errorPopover_, nullptr))
        popover->close();
    if (auto host = std::exchange(reactWebView_, nullptr))
        host->tearDown();
    bridgeController_.reset();
    collapseController_.reset();
    tasks_.cancel(std::exchange(initializationTask_, 0));
    initializationDone_.reset();
}

void TranscriptionWindowController::windowDidResize()
{
    const auto size = panel_ ? panel_->frame().size : Size{};
    debugPrint("Transcription widget resized to: " + printedWithFraction(size.width) + " x " + printedWithFraction(size.height));
    tasks_.cancel(pendingSizeSave_);
    pendingSizeSave_ = spawn("save widget size", [](std::weak_ptr<TranscriptionWindowController> weak) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(geometrySaveDelay))
            co_return;
        if (auto self = weak.lock())
            self->saveWindowSize();
    }(weak_from_this()));
}

void TranscriptionWindowController::windowDidMove()
{
    const auto origin = panel_ ? panel_->frame().origin : platform::Point{};
    debugPrint("Transcription widget moved to: " + printedWithFraction(origin.x) + ", " + printedWithFraction(origin.y));
    tasks_.cancel(pendingPositionSave_);
    pendingPositionSave_ = spawn("save widget position", [](std::weak_ptr<TranscriptionWindowController> weak) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(geometrySaveDelay))
            co_return;
        if (auto self = weak.lock())
            self->saveWindowPosition();
    }(weak_from_this()));
}

bool TranscriptionWindowController::windowShouldClose()
{
    debugPrint("📢 windowShouldClose called for transcription widget");
    hide();
    // The clean-up closes the panel.
    return false;
}

void TranscriptionWindowController::windowWillClose()
{
    debugPrint("📢 windowWillClose called for transcription widget");
    if (!panel_)
        return;
    debugPrint("📢 Handling window close event via windowWillClose");
    hide();
}

void TranscriptionWindowController::saveWindowSize()
{
    if (!panel_)
        return;
    const auto size = panel_->frame().size;
    if (!(viewModel_ && viewModel_->isMinimized.get()))
        savedFullSize_ = size;
    debugPrint("Saving transcription widget size: " + printedWithFraction(size.width) + " x " + printedWithFraction(size.height));
    spawn("write widget size", [](APIClient* client, Size size) -> boost::asio::awaitable<void> {
        co_await refreshCachedSettings(*client);
        try {
            co_await updateTranscriptionWidgetSize(*client, size.width, size.height);
        } catch (const std::exception& error) {
            debugPrint(std::string("❌ Failed to save widget size: ") + error.what());
        }
    }(&client(), size));
}

void TranscriptionWindowController::saveWindowPosition()
{
    const auto screen = panel_ ? panel_->screen() : std::nullopt;
    if (!screen)
        return;
    const auto origin = panel_->frame().origin;
    const std::int64_t number = screen->identifier;
    debugPrint("Saving transcription widget position: " + printedWithFraction(origin.x) + ", " + printedWithFraction(origin.y) + " on screen " +
               std::to_string(number));
    spawn("write widget position", [](APIClient* client, platform::Point origin, std::int64_t number) -> boost::asio::awaitable<void> {
        co_await refreshCachedSettings(*client);
        try {
            co_await updateTranscriptionWidgetPosition(*client, origin.x, origin.y, number);
        } catch (const std::exception& error) {
            debugPrint(std::string("❌ Failed to save widget position: ") + error.what());
        }
    }(&client(), origin, number));
}

void TranscriptionWindowController::applyMinimizedState(bool animated)
{
    if (!panel_ || !viewModel_)
        return;
    const Rect frame = panel_->frame();
    if (viewModel_->isMinimized.get()) {
        if (frame.size.height > minimizedWindowSize.height)
            savedFullSize_ = frame.size;
        if (collapseController_ && collapseController_->window()) {
            const bool wasCollapsed = collapseController_->isCollapsed();
            collapseController_->markCollapsed(true);
            const double width = wasCollapsed ? minimizedWindowSize.width : std::min(frame.size.width, minimizedWindowSize.width);
            WindowChromeCollapse::performCollapse(*panel_, {width, minimizedWindowSize.height}, collapseController_->state(),
                                                  animated);
        }
    } else {
        expand();
    }
    updateCornerRadius();
}

void TranscriptionWindowController::expand()
{
    const Size target = savedFullSize_.value_or(fallbackExpandedSize);
    if (!(collapseController_ && collapseController_->isCollapsed())) {
        auto limits = panel_->sizeLimits();
        limits.minSize = {300, 200};
        limits.contentMinSize = {300, 200};
        limits.contentMaxSize = {unlimited, unlimited};
        panel_->setSizeLimits(limits);
    }
    if (!collapseController_ || !collapseController_->window())
        return;
    collapseController_->markCollapsed(false);
    auto& state = collapseController_->state();
    if (!state) {
        WindowChromeCollapse::applyContentResize(*panel_, target);
        return;
    }
    const platform::SizeLimits recorded{state->minSize, state->maxSize, state->contentMinSize, state->contentMaxSize};
    panel_->setSizeLimits(recorded);
    const Rect current = panel_->frame();
    const Rect visible = WindowChromeCollapse::visibleFrame(*panel_, current);
    const Size size{std::min(visible.size.width, std::max(current.size.width, target.width)),
                    std::min(visible.size.height, std::max(current.size.height, target.height))};
    const Size animatingMin = minSize(visible.size, state->minSize);
    panel_->setSizeLimits({animatingMin, maxSize(state->maxSize, size), animatingMin, recorded.contentMaxSize});
    const Rect next = WindowChromeCollapse::clamp({{current.minX(), current.maxY() - size.height}, size}, visible);
    const platform::Window* key = panel_.get();
    WindowChromeCollapse::inFlightExpandFrames()[key] = next;
    panel_->animateFrame(next, panel_->animationResizeTime(next),
                         [key] { WindowChromeCollapse::inFlightExpandFrames().erase(key); });
    panel_->setSizeLimits(recorded);
    state.reset();
}

TranscriptionHotkeyGestureState::ControllerState TranscriptionWindowController::hotkeyRecordingState() const
{
    if (!viewModel_)
        return ControllerState::idle;
    const auto& model = *viewModel_;
    if (isStarting(model))
        return ControllerState::starting;
    if (model.isRecording.get())
        return ControllerState::recording;
    if (model.isProcessingRecording.get())
        return ControllerState::processing;
    if (model.recordingLifecycle.get() == Lifecycle::failed)
        return ControllerState::failed;
    return ControllerState::idle;
}

runtime::Observable<bool>& TranscriptionWindowController::recordingStatePublisher()
{
    return viewModel_ ? viewModel_->isRecording : notRecording_;
}

boost::asio::awaitable<void> TranscriptionWindowController::startRecording()
{
    auto self = shared_from_this();
    if (panel_) {
        panel_->orderFront();
        auto model = viewModel_;
        if (!model)
            co_return;
        if (isStarting(*model)) {
            model->cancelRecordingStartup();
        } else if (model->isConnected.get()) {
            debugPrint("🎙️ Starting recording with existing window");
            co_await model->startRecording();
        } else {
            debugPrint("⚠️ Cannot start recording - reinitializing view model");
            co_await model->initialize(true);
        }
        co_return;
    }
    debugPrint("📱 Creating new transcription window");
    show(true);
    if (auto done = initializationDone_) {
        const auto ended = co_await done->next();
        (void)ended;
    }
    if (panel_)
        panel_->orderFront();
}

void TranscriptionWindowController::stopRecording()
{
    if (viewModel_)
        viewModel_->stopRecording();
}

boost::asio::awaitable<void> TranscriptionWindowController::cancelRecording()
{
    auto model = viewModel_;
    if (model && (model->isRecording.get() || isStarting(*model)))
        co_await model->cancelRecording();
}

} // namespace nuvlo
