#include "App/VoiceMode/VoiceModeWindowController.h"

#include <cmath>

#include <fmt/format.h>

#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "App/VoiceMode/VoiceOutputRouteMonitor.h"
#include "Platform/Application.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/UserDefaults.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/WebView/BundledPageHost.h"
#include "Support/WebView/PageChangeDebounce.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size voicePanelSize{620, 820};
constexpr platform::Size voicePanelMinimumSize{520, 560};
constexpr platform::Size voicePanelCompactSize{300, 64};
constexpr double voicePanelDragHeight = 48;
constexpr double voicePanelDragLeading = 92;
constexpr double voicePanelDragTrailing = 40;
constexpr auto voicePanelStateQuiet = std::chrono::milliseconds(16);

boost::json::value voiceOptionalText(const std::optional<std::string>& text)
{
    return text ? boost::json::value(*text) : boost::json::value(nullptr);
}

std::string storedRouteOverride()
{
    const auto stored = platform::environment().userDefaults->standard()->string(VoiceOutputRouteMonitor::overrideKey);
    return stored == "headphones" || stored == "speaker" ? *stored : "automatic";
}

} // namespace

std::shared_ptr<VoiceModeWindowController>& VoiceModeWindowController::sharedSlot()
{
    static std::shared_ptr<VoiceModeWindowController> instance;
    return instance;
}

VoiceModeWindowController& VoiceModeWindowController::shared(APIClient* client)
{
    auto& slot = sharedSlot();
    if (!slot) {
        VoiceModeCoordinator::shared(client);
        slot = make(VoiceModeCoordinator::sharedSlot(), client ? *client : APIClient::shared());
    }
    return *slot;
}

std::shared_ptr<VoiceModeWindowController> VoiceModeWindowController::make(std::shared_ptr<VoiceModeCoordinator> coordinator,
                                                                           APIClient& client, WebViewOptions webViewOptions)
{
    return std::shared_ptr<VoiceModeWindowController>(
        new VoiceModeWindowController(std::move(coordinator), client, std::move(webViewOptions)));
}

VoiceModeWindowController::VoiceModeWindowController(std::shared_ptr<VoiceModeCoordinator> coordinator, APIClient& client,
                                                     WebViewOptions options)
    : coordinator_(std::move(coordinator))
    , client_(client)
    , webViewOptions_(options ? std::move(options) : WebViewOptions(WebViewBackendAccess::defaultOptions))
{
}

VoiceModeWindowController::~VoiceModeWindowController() = default;

void VoiceModeWindowController::show()
{
    auto& application = *platform::environment().application;
    if (const auto& open = window()) {
        open->makeKeyAndOrderFront();
        application.activate(true);
        return;
    }
    build();
    if (!page_->loadPage()) {
        close();
        return;
    }
    window()->makeKeyAndOrderFront();
    application.activate(true);
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
}

void VoiceModeWindowController::build()
{
    auto& windows = *platform::environment().windows;
    const auto window = CustomBorderlessWindow::make(windows, {{0, 0}, voicePanelSize});
    configureCustomChromeWindow(window, "Voice Mode", false);
    auto limits = window->sizeLimits();
    limits.contentMinSize = voicePanelMinimumSize;
    window->setSizeLimits(limits);
    if (const auto screen = windows.mainScreen()) {
        const auto& frame = screen->frame;
        window->setFrame(
            {{frame.midX() - voicePanelSize.width / 2, frame.midY() - voicePanelSize.height / 2}, voicePanelSize});
    }
    std::weak_ptr<VoiceModeWindowController> weak = weak_from_this();
    window_.open(window, [weak] {
        if (auto self = weak.lock())
            self->cleanup();
    });
    page_ = BundledPageHost::make({handlerName, "VoiceModePanelAssets", "src/entries/voice-mode-panel.html"}, webViewOptions_(),
                                  shared_from_this());
    const auto& view = page_->webView();
    view->setFrame({{0, 0}, voicePanelSize});
    view->setAutoresizing({true, true});
    window->addWebView(view);
    WebKitWindowChromeAppearance::apply(window);
    // The strip's ends stay with the page's controls; the rest drags the window.
    auto dragArea = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, voicePanelSize.height - voicePanelDragHeight}, {voicePanelSize.width, voicePanelDragHeight}},
        voicePanelDragLeading, voicePanelDragTrailing);
    dragArea->setAutoresizing({true, false});
    view->addSubview(std::move(dragArea));
    // Command-W only puts the panel away: the next show() brings back the same page, still subscribed.
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window, [weak] {
        if (auto self = weak.lock(); self && self->window())
            self->window()->orderOut();
    });
    collapseController_ = std::make_shared<WindowCollapseController>(window, voicePanelCompactSize, voicePanelSize);
}

void VoiceModeWindowController::refreshAppearance()
{
    if (page_)
        page_->callJavaScript(std::string(pageObject) + ".onThemeChanged",
                              {{"theme", AestheticWebPayload::themePayload()}, {"fonts", AestheticWebPayload::fontPayload()}});
}

void VoiceModeWindowController::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    if (!object || !SettingsPaneBridge::isProtocolVersionOne(*object))
        return;
    const auto* typeValue = object->if_contains("type");
    if (!typeValue || !typeValue->is_string())
        return;
    const std::string_view type = typeValue->get_string();
    auto coordinator = coordinator_;
    if (type == "rendererReady") {
        sendInit();
        subscribe();
    } else if (type == "start") {
        tasks_.spawn("voice panel start", coordinator->start());
    } else if (type == "stop") {
        tasks_.spawn("voice panel stop", coordinator->stop());
    } else if (type == "startEnrollment") {
        tasks_.spawn("voice panel enrollment", coordinator->startEnrollment());
    } else if (type == "mute" || type == "unmute") {
        coordinator->setMuted(type == "mute");
    } else if (type == "setRouteOverride") {
        setRouteOverride(*object);
    } else if (type == "openExternalUrl") {
        if (const auto* url = object->if_contains("url"); url && url->is_string())
            BridgeOpenPolicy::openExternalURL(std::string(url->get_string()));
    } else if ((type == "collapse" || type == "expand") && collapseController_) {
        collapseController_->setCollapsed(type == "collapse");
    } else if (type == "minimize" && window()) {
        window()->miniaturize();
    } else if (type == "dismiss") {
        closeLater();
    }
}

void VoiceModeWindowController::handleNavigation(const platform::NavigationResult& result)
{
    if (result.kind != platform::NavigationResult::Kind::finished)
        closeLater();
}

void VoiceModeWindowController::closeLater()
{
    // Not inside the page's own message task.
    tasks_.spawn("voice panel close", [](std::weak_ptr<VoiceModeWindowController> weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock())
            self->close();
        co_return;
    }(weak_from_this()));
}

void VoiceModeWindowController::setRouteOverride(const boost::json::object& body)
{
    const auto* value = body.if_contains("value");
    if (!value || !value->is_string())
        return;
    const std::string_view text = value->get_string();
    if (text != "automatic" && text != "headphones" && text != "speaker")
        return;
    platform::environment().userDefaults->standard()->set(VoiceOutputRouteMonitor::overrideKey, boost::json::string(text));
    coordinator_->routeMonitor().refresh();
    pushState();
}

boost::json::object VoiceModeWindowController::stateSnapshot() const
{
    const auto& phase = coordinator_->phase.get();
    const bool hasDetail = phase.is(VoiceModePhase::Kind::suspended) || phase.is(VoiceModePhase::Kind::failed);
    boost::json::value enrollment = nullptr;
    if (const auto& progress = coordinator_->enrollmentProgress.get())
        enrollment = boost::json::object{
            {"prompt", progress->prompt}, {"seconds", progress->seconds}, {"targetSeconds", progress->targetSeconds}};
    // Keys in sorted order, which the writer keeps.
    return {{"enrollment", std::move(enrollment)},
            {"enrollmentResult", voiceOptionalText(coordinator_->lastEnrollmentResult.get())},
            {"muted", coordinator_->isMuted.get()},
            {"phase", phase.name()},
            {"phaseDetail", hasDetail ? boost::json::value(phase.text) : boost::json::value(nullptr)},
            {"route", rawValue(VoiceOutputRouteMonitor::resolvedRoute())},
            {"routeOverride", storedRouteOverride()}};
}

void VoiceModeWindowController::sendInit()
{
    if (!page_)
        return;
    boost::json::object payload{{"theme", AestheticWebPayload::themePayload()},
                                {"fonts", AestheticWebPayload::fontPayload()},
                                {"apiBaseUrl", client_.baseURL()},
                                {"wsUrl", fmt::format("ws://localhost:{}/ws", client_.currentPort())},
                                {"state", stateSnapshot()}};
    page_->callJavaScript(std::string(pageObject) + ".onInit", payload);
}

void VoiceModeWindowController::subscribe()
{
    subscriptions_.clear();
    stateDebounce_.reset();
    lastStateJSON_.reset();
    std::weak_ptr<VoiceModeWindowController> weak = weak_from_this();
    stateDebounce_ = std::make_unique<PageChangeDebounce>(voicePanelStateQuiet, [weak] {
        if (auto self = weak.lock())
            self->pushState();
    });
    auto signal = [weak](const auto&) {
        if (auto self = weak.lock(); self && self->stateDebounce_)
            self->stateDebounce_->signal();
    };
    auto& coordinator = *coordinator_;
    subscriptions_.push_back(coordinator.phase.subscribe(signal));
    subscriptions_.push_back(coordinator.enrollmentProgress.subscribe(signal));
    subscriptions_.push_back(coordinator.lastEnrollmentResult.subscribe(signal));
    subscriptions_.push_back(coordinator.outputRoute.subscribe(signal));
    subscriptions_.push_back(coordinator.isMuted.subscribe(signal));
    subscriptions_.push_back(coordinator.inputLevelSubject.subscribe([weak](float level) {
        if (auto self = weak.lock())
            self->sendMeter(level);
    }));
}

void VoiceModeWindowController::pushState()
{
    std::string text;
    try {
        text = json::write(stateSnapshot());
    } catch (const std::exception&) {
        return;
    }
    if (text == lastStateJSON_)
        return;
    lastStateJSON_ = text;
    if (page_)
        page_->evaluate(std::string(pageObject) + ".onState(" + text + ")");
}

std::string VoiceModeWindowController::meterText(float level)
{
    auto text = fmt::format("{}", level);
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

void VoiceModeWindowController::sendMeter(float level)
{
    if (!page_ || !std::isfinite(level))
        return;
    page_->evaluate(std::string(pageObject) + ".onMeter(" + meterText(std::clamp(level, 0.0f, 1.0f)) + ")");
}

// Every close path ends in the window's own close, which runs cleanup() inside it.
void VoiceModeWindowController::close() { window_.close(); }

void VoiceModeWindowController::cleanup()
{
    subscriptions_.clear();
    stateDebounce_.reset();
    lastStateJSON_.reset();
    // The page's own messages close the panel from a task of their own (closeLater), never from
    // inside the message: the page can go with the window.
    if (auto page = std::exchange(page_, nullptr))
        page->detach();
    if (auto shortcuts = std::exchange(keyboardShortcuts_, nullptr))
        shortcuts->cleanup();
    collapseController_.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
}

} // namespace nuvlo
