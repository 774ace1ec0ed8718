#include "Settings/Shell/SettingsShellWindowController.h"

#include <limits>

#include <boost/json/object.hpp>

#include "Platform/Application.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Settings/Account/AccountSettingsPane.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsPane.h"
#include "Settings/ActivityCapture/BrowserAutomationSettingsPane.h"
#include "Settings/ActivityCapture/ContactsSettingsPane.h"
#include "Settings/ActivityCapture/HomeSettingsPane.h"
#include "Settings/Appearance/AppearanceSettingsPane.h"
#include "Settings/Connections/ConnectionsSettingsPane.h"
#include "Settings/DateTime/DateTimeSettingsPane.h"
#include "Settings/HotkeyManagement/HotkeySettingsPane.h"
#include "Settings/Meetings/MeetingAutomationSettingsPane.h"
#include "Settings/Meetings/MeetingDetectionSettingsPane.h"
#include "Settings/Models/CustomModelsSettingsPane.h"
#include "Settings/Models/ModelsSettingsPane.h"
#include "Settings/Models/ReasoningApiModelsSettingsPane.h"
#include "Settings/Permissions/PermissionsApplicationSettingsPane.h"
#include "Settings/Permissions/PermissionsCommandSecuritySettingsPane.h"
#include "Settings/ProactiveSuggestions/ProactiveSuggestionsSettingsPane.h"
#include "Settings/Profile/ProfileSettingsPane.h"
#include "Settings/ReasoningMemory/MemoriesSettingsPane.h"
#include "Settings/ReasoningMemory/MemoryIntelligenceSettingsPane.h"
#include "Settings/ReasoningMemory/ReasoningDefaultsSettingsPane.h"
#include "Settings/ReasoningMemory/SkillsSettingsPane.h"
#include "Settings/ReasoningMemory/WritingExamplesSettingsPane.h"
#include "Settings/Shell/SettingsPageWebView.h"
#include "Settings/Shell/SettingsShellBridge.h"
#include "Settings/Themes/ThemesSettingsPane.h"
#include "Settings/Transcription/CloudTranscriptionSettingsPane.h"
#include "Settings/Transcription/TranscriptionApiModelsSettingsPane.h"
#include "Settings/Transcription/TranscriptionHistorySettingsPane.h"
#include "Settings/Transcription/TranscriptionSettingsPane.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size windowSize{1100, 800};
constexpr platform::Size minimumContentSize{1000, 700};
constexpr platform::Size compactSize{300, 64};
constexpr double dragAreaHeight = 48;
constexpr double dragAreaLeadingInteractiveWidth = 84;
constexpr std::string_view navigateFunction = "window.nuvloSettingsShell && window.nuvloSettingsShell.navigate";

// A pane's task may resume once more after its cancellation (to unwind): the panes stay until then.
boost::asio::awaitable<void> keepingAlive(std::shared_ptr<void>, boost::asio::awaitable<void> work)
{
    co_await std::move(work);
}

} // namespace

std::shared_ptr<SettingsShellWindowController> SettingsShellWindowController::make(APIClient& client,
                                                                                   std::shared_ptr<WebSocketService> eventSocket,
                                                                                   WebViewOptions webViewOptions)
{
    return std::shared_ptr<SettingsShellWindowController>(
        new SettingsShellWindowController(client, std::move(eventSocket), std::move(webViewOptions)));
}

SettingsShellWindowController& SettingsShellWindowController::shared()
{
    // Never released: tasks and bridges of the process may still reach it while static objects go.
    static auto* const controller =
        new std::shared_ptr<SettingsShellWindowController>(make(APIClient::shared(), WebSocketService::shared().shared_from_this(), [] {
            return WebViewBackendAccess::defaultOptions();
        }));
    return **controller;
}

SettingsShellWindowController::SettingsShellWindowController(APIClient& client, std::shared_ptr<WebSocketService> eventSocket,
                                                             WebViewOptions webViewOptions)
    : client_(client)
    , webViewOptions_(std::move(webViewOptions))
    , modelSettingsWriter(std::make_shared<ModelSettingsWriter>(client))
{
    panes_.push_back(std::make_shared<AppearanceSettingsPane>(*this));
    panes_.push_back(std::make_shared<HotkeySettingsPane>(*this));
    panes_.push_back(std::make_shared<ProfileSettingsPane>(*this));
    panes_.push_back(std::make_shared<ContactsSettingsPane>(*this));
    panes_.push_back(std::make_shared<DateTimeSettingsPane>(*this));
    panes_.push_back(std::make_shared<ThemesSettingsPane>(*this));
    panes_.push_back(std::make_shared<MemoryIntelligenceSettingsPane>(*this));
    panes_.push_back(std::make_shared<WritingExamplesSettingsPane>(*this));
    panes_.push_back(std::make_shared<ModelsSettingsPane>(*this, modelSettingsWriter));
    panes_.push_back(std::make_shared<CloudTranscriptionSettingsPane>(*this));
    panes_.push_back(std::make_shared<ReasoningApiModelsSettingsPane>(*this));
    panes_.push_back(std::make_shared<CustomModelsSettingsPane>(*this));
    panes_.push_back(std::make_shared<BrowserAutomationSettingsPane>(*this));
    panes_.push_back(std::make_shared<ReasoningDefaultsSettingsPane>(*this, modelSettingsWriter));
    panes_.push_back(std::make_shared<SkillsSettingsPane>(*this, modelSettingsWriter));
    panes_.push_back(std::make_shared<MemoriesSettingsPane>(*this));
    panes_.push_back(std::make_shared<ProactiveSuggestionsSettingsPane>(*this));
    panes_.push_back(std::make_shared<ActivityCaptureSettingsPane>(*this, eventSocket));
    panes_.push_back(std::make_shared<MeetingDetectionSettingsPane>(*this));
    panes_.push_back(std::make_shared<MeetingAutomationSettingsPane>(*this));
    panes_.push_back(std::make_shared<AccountSettingsPane>(*this));
    panes_.push_back(std::make_shared<TranscriptionSettingsPane>(*this));
    panes_.push_back(std::make_shared<TranscriptionApiModelsSettingsPane>(*this));
    panes_.push_back(std::make_shared<TranscriptionHistorySettingsPane>(*this, eventSocket));
    panes_.push_back(std::make_shared<PermissionsApplicationSettingsPane>(*this));
    panes_.push_back(std::make_shared<PermissionsCommandSecuritySettingsPane>(*this));
    panes_.push_back(std::make_shared<ConnectionsSettingsPane>(*this));
    panes_.push_back(std::make_shared<HomeSettingsPane>(*this, pane<ReasoningDefaultsSettingsPane>().viewModel(),
                                                        pane<ActivityCaptureSettingsPane>().viewModel(),
                                                        pane<MeetingDetectionSettingsPane>().detectionViewModel(),
                                                        pane<ProactiveSuggestionsSettingsPane>().viewModel()));
}

SettingsShellWindowController::~SettingsShellWindowController() = default;

void SettingsShellWindowController::startTask(std::string name, boost::asio::awaitable<void> work)
{
    // Before the first build, or between a close and the next show, the controller's own tasks.
    auto& scope = windowTasks_ ? *windowTasks_ : tasks_;
    scope.spawn(std::move(name), keepingAlive(shared_from_this(), std::move(work)));
}

void SettingsShellWindowController::startChange(std::string name, boost::asio::awaitable<void> work)
{
    tasks_.spawn(std::move(name), std::move(work));
}

void SettingsShellWindowController::show()
{
    if (window_.isOpen() && page_) {
        if (isSettingsPageReady_)
            sendPendingSettingsShellNavigation();
    } else {
        buildWindow();
        page_->loadContent();
    }
    const auto& window = window_.window();
    if (window->isMiniaturized())
        window->deminiaturize();
    window->orderFront();
    window->makeKeyAndOrderFront();
    platform::environment().application->activate(true);
}

void SettingsShellWindowController::buildWindow()
{
    isSettingsPageReady_ = false;
    windowTasks_ = std::make_unique<runtime::TaskScope>("SettingsShellWindowController");
    page_ = SettingsPageWebView::make(webViewOptions_(), client_.baseURL());
    createPaneBridges();
    installShellCallbacks();
    wirePanes();
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    makeWindow();
}

void SettingsShellWindowController::createPaneBridges()
{
    shellBridge = SettingsPaneBridge::make<SettingsShellBridge>(page_->webView());
}

void SettingsShellWindowController::installShellCallbacks()
{
    shellBridge->onClose = weakly([](SettingsShellWindowController& self) { self.window_.close(); });
    shellBridge->onMinimize = weakly([](SettingsShellWindowController& self) {
        if (self.window_.isOpen())
            self.window_.window()->miniaturize();
    });
    shellBridge->onCollapse = weakly([](SettingsShellWindowController& self) {
        if (self.window_.isOpen() && self.collapseController)
            self.collapseController->setCollapsed(true);
    });
    shellBridge->onExpand = weakly([](SettingsShellWindowController& self) {
        if (self.window_.isOpen() && self.collapseController)
            self.collapseController->setCollapsed(false);
    });
}

void SettingsShellWindowController::wirePanes()
{
    for (const auto& pane : panes_)
        pane->attach(page_->webView());
}

void SettingsShellWindowController::makeWindow()
{
    auto& environment = platform::environment();
    auto window = CustomBorderlessWindow::make(*environment.windows, {{0, 0}, windowSize});
    configureCustomChromeWindow(window, "Settings", false);
    const auto& webView = page_->webView();
    webView->setFrame({{0, 0}, windowSize});
    webView->setAutoresizing({true, true});
    window->addWebView(webView);
    WebKitWindowChromeAppearance::apply(window);
    auto limits = window->sizeLimits();
    limits.contentMinSize = minimumContentSize;
    limits.contentMaxSize = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    window->setSizeLimits(limits);
    if (const auto screen = environment.windows->mainScreen()) {
        const auto visible = screen->visibleFrame;
        window->setFrame({{visible.midX() - windowSize.width / 2, visible.midY() - windowSize.height / 2}, windowSize});
    }
    keyboardShortcuts = std::make_unique<WindowKeyboardShortcuts>(window);
    collapseController = std::make_unique<WindowCollapseController>(window, compactSize, windowSize);

    auto dragArea = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, windowSize.height - dragAreaHeight}, {windowSize.width, dragAreaHeight}},
        dragAreaLeadingInteractiveWidth, 0);
    dragArea->setAutoresizing({true, false});
    webView->addSubview(std::move(dragArea));
    window_.open(std::move(window), weakly([](SettingsShellWindowController& self) { self.windowWillClose(); }));
}

void SettingsShellWindowController::refreshAppearance()
{
    for (const auto& pane : panes_)
        pane->refreshAppearance();
}

void SettingsShellWindowController::pageReady()
{
    isSettingsPageReady_ = true;
    sendPendingSettingsShellNavigation();
}

void SettingsShellWindowController::sendPendingSettingsShellNavigation()
{
    if (!pendingSettingsShellNavigation || !shellBridge)
        return;
    const auto navigation = std::exchange(pendingSettingsShellNavigation, std::nullopt);
    boost::json::object event;
    for (const auto& [key, value] : *navigation)
        event[key] = value;
    shellBridge->callJS(navigateFunction, {boost::json::value(std::move(event))});
}

void SettingsShellWindowController::windowWillClose()
{
    // First, while the page still follows the appearance: a pane may put it back.
    for (const auto& pane : panes_)
        pane->detach();
    if (keyboardShortcuts)
        keyboardShortcuts->cleanup();
    keyboardShortcuts.reset();
    collapseController.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    // What the page started ends with it; a change the person made goes on in the controller's tasks.
    windowTasks_.reset();
    releasePage();
    pendingSettingsShellNavigation.reset();
    isSettingsPageReady_ = false;
}

void SettingsShellWindowController::releasePage()
{
    if (shellBridge)
        shellBridge->unregisterHandler();
    shellBridge.reset();
    page_.reset();
}

} // namespace nuvlo
