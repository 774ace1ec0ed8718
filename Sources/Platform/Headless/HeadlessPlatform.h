// A complete headless platform: every port of the environment with its headless implementation,
// and typed access to those implementations for tests that act as the user, page or system.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "Platform/Headless/HeadlessAccessibility.h"
#include "Platform/Headless/HeadlessAlert.h"
#include "Platform/Headless/HeadlessApplication.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Headless/HeadlessAudioPlayer.h"
#include "Platform/Headless/HeadlessBundle.h"
#include "Platform/Headless/HeadlessCalendarStore.h"
#include "Platform/Headless/HeadlessColorPanel.h"
#include "Platform/Headless/HeadlessColorSystem.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "Platform/Headless/HeadlessFileInformation.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessFolderWatching.h"
#include "Platform/Headless/HeadlessHotKeys.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Platform/Headless/HeadlessKeychain.h"
#include "Platform/Headless/HeadlessMenu.h"
#include "Platform/Headless/HeadlessMicrophonePermission.h"
#include "Platform/Headless/HeadlessPDFDocuments.h"
#include "Platform/Headless/HeadlessPasteboard.h"
#include "Platform/Headless/HeadlessPopover.h"
#include "Platform/Headless/HeadlessProcessAudio.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/Headless/HeadlessProcessLauncher.h"
#include "Platform/Headless/HeadlessProcessTable.h"
#include "Platform/Headless/HeadlessScreenCapture.h"
#include "Platform/Headless/HeadlessScriptInterpreter.h"
#include "Platform/Headless/HeadlessStatusBar.h"
#include "Platform/Headless/HeadlessSessionState.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Platform/Headless/HeadlessSystemPreferences.h"
#include "Platform/Headless/HeadlessSystemSounds.h"
#include "Platform/Headless/HeadlessUserDefaults.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/Headless/HeadlessWorkspace.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo::platform::headless {

struct HeadlessPlatform {
    // The user defaults live under the process's home, in its Library/Preferences folder; the
    // system log echoes to `logEcho` (standard error for the running application).
    // The system log keeps at most `keptLogEntries` entries when given, all of them otherwise.
    HeadlessPlatform(std::shared_ptr<HeadlessBundle> mainBundle, std::shared_ptr<HeadlessProcessInfo> processInfo,
                     std::shared_ptr<OutputStream> logEcho, std::optional<std::size_t> keptLogEntries = std::nullopt);

    std::shared_ptr<HeadlessApplication> application;
    std::shared_ptr<HeadlessMenuFactory> menus;
    std::shared_ptr<HeadlessWindowServer> windows;
    std::shared_ptr<HeadlessWebViewFactory> webViews;
    std::shared_ptr<HeadlessAlertFactory> alerts;
    std::shared_ptr<HeadlessPasteboard> pasteboard;
    std::shared_ptr<HeadlessWorkspace> workspace;
    std::shared_ptr<HeadlessBundle> mainBundle;
    std::shared_ptr<HeadlessProcessLauncher> processes;
    std::shared_ptr<HeadlessKeyEvents> keyEvents;
    std::shared_ptr<NotificationCenter> notifications;
    std::shared_ptr<HeadlessFileSystem> fileSystem;
    std::shared_ptr<HeadlessProcessInfo> processInfo;
    std::shared_ptr<HeadlessUserDefaults> userDefaults;
    std::shared_ptr<HeadlessSystemLog> systemLog;
    std::shared_ptr<HeadlessColorSystem> colors;
    std::shared_ptr<HeadlessFilePanels> filePanels;
    std::shared_ptr<HeadlessPopoverFactory> popovers;
    // The windows follow the application when it is hidden and shown again.
    runtime::Subscription applicationHiddenLink;
    std::shared_ptr<HeadlessAccessibility> accessibility;
    std::shared_ptr<HeadlessProcessAudio> processAudio;
    std::shared_ptr<HeadlessProcessTable> processTable;
    std::shared_ptr<HeadlessFileInformation> fileInformation;
    std::shared_ptr<HeadlessSessionState> sessionState = std::make_shared<HeadlessSessionState>();
    std::shared_ptr<HeadlessScreenCapture> screenCapture = std::make_shared<HeadlessScreenCapture>();
    std::shared_ptr<HeadlessScriptInterpreter> scriptInterpreter = std::make_shared<HeadlessScriptInterpreter>();
    std::shared_ptr<HeadlessColorPanel> colorPanel = std::make_shared<HeadlessColorPanel>();
    std::shared_ptr<HeadlessKeychain> keychain = std::make_shared<HeadlessKeychain>();
    std::shared_ptr<HeadlessCalendarStore> calendar = std::make_shared<HeadlessCalendarStore>();
    std::shared_ptr<HeadlessAudioEngineFactory> audioEngines = std::make_shared<HeadlessAudioEngineFactory>();
    std::shared_ptr<HeadlessAudioPlayerFactory> audioPlayers = std::make_shared<HeadlessAudioPlayerFactory>();
    std::shared_ptr<HeadlessMicrophonePermission> microphonePermission =
        std::make_shared<HeadlessMicrophonePermission>();
    std::shared_ptr<HeadlessStatusBar> statusBar = std::make_shared<HeadlessStatusBar>();
    std::shared_ptr<HeadlessHotKeys> hotKeys = std::make_shared<HeadlessHotKeys>();
    std::shared_ptr<HeadlessSystemPreferences> systemPreferences = std::make_shared<HeadlessSystemPreferences>();
    std::shared_ptr<HeadlessFolderWatching> folderWatching = std::make_shared<HeadlessFolderWatching>();
    std::shared_ptr<HeadlessPDFDocuments> pdfDocuments = std::make_shared<HeadlessPDFDocuments>();
    std::shared_ptr<HeadlessSystemSounds> systemSounds = std::make_shared<HeadlessSystemSounds>();

    // The environment holding these same objects, ready to install.
    std::shared_ptr<PlatformEnvironment> environment() const;
};

} // namespace nuvlo::platform::headless
