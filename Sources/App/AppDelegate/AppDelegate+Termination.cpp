// The delegate's duties outside the launch: termination, the application menu and its quit, the
// diagnostic key monitor and the microphone report.
#include "App/AppDelegate/AppDelegate.h"
#include "App/AgentTaskResult/AgentTaskResultValidationTargets.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "App/ProfileEditor/ProfileEditorWindows.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/Validation/ValidationFixtureCommands.h"
#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Application.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/Bundle.h"
#include "Platform/KeyEvents.h"
#include "Platform/Menu.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/SoftwareUpdateController.h"
#include "Platform/Window.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Settings/Appearance/TextSizeShortcutMonitor.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/RunProfileValues.h"
#include "Support/WebView/PlainTextPasteShortcutMonitor.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo {

namespace {

using platform::KeyModifiers;
using platform::MenuItem;

bool isVisible(const std::shared_ptr<platform::Window>& panel) { return panel && panel->isVisible(); }

MenuItem item(std::string title, std::string actionName, std::string key = {},
              KeyModifiers modifiers = KeyModifiers::command)
{
    MenuItem made;
    made.title = std::move(title);
    made.actionName = std::move(actionName);
    made.keyEquivalent = std::move(key);
    made.keyModifiers = modifiers;
    return made;
}

MenuItem handled(std::string title, std::string actionName, std::function<void()> action, std::string key = {})
{
    auto made = item(std::move(title), std::move(actionName), std::move(key));
    made.action = std::move(action);
    return made;
}

MenuItem submenuItem(std::string title, std::shared_ptr<platform::Menu> submenu)
{
    MenuItem made;
    made.title = std::move(title);
    made.submenu = std::move(submenu);
    return made;
}

std::shared_ptr<platform::Menu> menu(std::string title, std::vector<MenuItem> items)
{
    auto made = platform::environment().menus->makeMenu(std::move(title));
    for (auto& entry : items)
        made->addItem(std::move(entry));
    return made;
}

} // namespace

void AppDelegate::applicationWillTerminate()
{
    // A live recording ends its local side first, while the backend still takes its sockets' close.
    if (statusBarManager)
        if (const auto& session = statusBarManager->windowCoordinator.meetingSessionCoordinatorStorage())
            if (const auto& recorder = session->viewModel())
                recorder->finishForTermination(BackendLaunch::terminationBound());
    VoiceModeCoordinator::shared(services_.api).stopForTermination();
    if (modelDownloadWindowController && isVisible(modelDownloadWindowController->panel())) {
        modelDownloadWindowController->dismiss();
        modelDownloadWindowController.reset();
    }
    if (scheduledRunMiniPanelController && isVisible(scheduledRunMiniPanelController->panel()))
        scheduledRunMiniPanelController->hide();
    scheduledRunMiniPanelController.reset();
    scheduledRunMiniPanelObserverToken.cancel();
    if (meetingDetectedMiniPanelController && isVisible(meetingDetectedMiniPanelController->panel())) {
        fadingMeetingDetectedMiniPanelController = meetingDetectedMiniPanelController;
        meetingDetectedMiniPanelController->hide(false, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->fadingMeetingDetectedMiniPanelController.reset();
        });
    }
    meetingDetectedMiniPanelController.reset();
    meetingDetectedObserverToken.cancel();
    recordingDidStartObserverToken.cancel();
    // Every page window closes with what its page started, before the steps' scope ends.
    PageWindowHost::closeAll();
    ProfileEditorWindows::closeAll();
    for (const auto& window : {setupAssistantWindow, setupPermissionsWindow})
        if (window)
            window->close();
    // The launch's follow-ups (settings reads, health probes) end here, so that nothing reaches the
    // backend after its shutdown.
    tasks_.close();
    if (backendLaunch_)
        backendLaunch_->shutDownBackend(BackendLaunch::terminationBound());
    if (statusBarManager)
        statusBarManager->disableStatusItem();
    escapeKeyMonitor.cancel();
    localKeyMonitor.cancel();
    if (auto monitor = std::exchange(plainTextPasteShortcutMonitor, nullptr))
        monitor->stop();
    if (auto monitor = std::exchange(textSizeShortcutMonitor, nullptr))
        monitor->stop();
}

void AppDelegate::createApplicationMenu()
{
    const auto bundleName = platform::environment().mainBundle->infoString("CFBundleName");
    const std::string name = bundleName.value_or("Nuvlo");
    const auto weak = weak_from_this();

    std::vector<MenuItem> application;
    application.push_back(item("About " + name, "orderFrontStandardAboutPanel:"));
    if (updaterController)
        application.push_back(handled("Check for Updates...", "checkForUpdates:",
                                      [updater = updaterController] { updater->checkForUpdates(); }));
    application.push_back(MenuItem::separator());
    application.push_back(handled("Preferences...", "openSettings", [weak] {
        if (auto self = weak.lock())
            self->openSettings();
    }, ","));
    application.push_back(MenuItem::separator());
    application.push_back(submenuItem("Services", menu("Services", {})));
    application.push_back(MenuItem::separator());
    application.push_back(item("Hide " + name, "hide:", "h"));
    application.push_back(item("Hide Others", "hideOtherApplications:", "h", KeyModifiers::option | KeyModifiers::command));
    application.push_back(item("Show All", "unhideAllApplications:"));
    application.push_back(MenuItem::separator());
    application.push_back(handled("Quit " + name, "quitNuvlo", [weak] {
        if (auto self = weak.lock())
            self->quitNuvlo();
    }, "q"));

    auto mainMenu = platform::environment().menus->makeMenu("Main Menu");
    mainMenu->addItem(submenuItem("", menu(name, std::move(application))));
    mainMenu->addItem(submenuItem("File", menu("File", {item("Close Window", "performClose:", "w")})));
    mainMenu->addItem(submenuItem(
        "Edit", menu("Edit", {item("Undo", "undo:", "z"), item("Redo", "redo:", "Z", KeyModifiers::shift | KeyModifiers::command),
                              MenuItem::separator(), item("Cut", "cut:", "x"), item("Copy", "copy:", "c"),
                              item("Paste", "paste:", "v"), item("Delete", "delete:"), MenuItem::separator(),
                              item("Select All", "selectAll:", "a")})));
    mainMenu->addItem(submenuItem("View", menu("View", {})));
    mainMenu->addItem(submenuItem("Window", menu("Window", {item("Minimize", "performMiniaturize:", "m"),
                                                            item("Zoom", "performZoom:"), MenuItem::separator(),
                                                            item("Bring All to Front", "arrangeInFront:")})));
    if (RunProfileValues::current().isValidation) {
        ValidationFixtureTargets targets;
        targets.showSettings = [access = settingsWindowAccess()] { access().show(); };
        targets.openNuvloBoard = [weak = weak_from_this()] {
            if (const auto self = weak.lock(); self && self->statusBarManager)
                self->statusBarManager->windowCoordinator.openNuvloBoard();
        };
        AgentTaskResultValidationTargets::bind(targets);
        validationCommands_ = ValidationFixtureCommands::make(std::move(targets));
        mainMenu->addItem(validationCommands_->validationMenuItem());
    }
    platform::environment().application->setMainMenu(std::move(mainMenu));
}

void AppDelegate::quitNuvlo()
{
    if (statusBarManager)
        statusBarManager->quitApp();
    else
        platform::environment().application->terminate();
}

void AppDelegate::openSettings() { settingsWindow().show(); }

void AppDelegate::setupLocalKeyMonitor()
{
    localKeyMonitor.cancel();
    localKeyMonitor = platform::environment().keyEvents->addLocalMonitor(
        platform::KeyEventType::keyDown, [](const platform::KeyEvent& event) -> std::optional<platform::KeyEvent> {
            if (event.keyCode == escapeKeyCode)
                debugPrint(escapeLine);
            return event;
        });
    debugPrint("🎮 Diagnostic local key monitor set up - SHOULD DETECT ALL KEYSTROKES IN APP");
}

std::string AppDelegate::checkMicrophonePermissions() const
{
    using platform::audio::MicrophoneAuthorization;
    switch (platform::environment().microphonePermission->status()) {
    case MicrophoneAuthorization::notDetermined:
        return "? Microphone access not yet determined";
    case MicrophoneAuthorization::restricted:
        return "⚠️ Microphone access restricted by system";
    case MicrophoneAuthorization::denied:
        return "✗ Microphone access denied";
    case MicrophoneAuthorization::authorized:
        return "✓ Microphone access authorized";
    }
    return "❌ Unknown microphone permission state";
}

} // namespace nuvlo
