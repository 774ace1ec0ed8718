#include "Platform/Headless/HeadlessPlatform.h"

namespace nuvlo::platform::headless {

HeadlessPlatform::HeadlessPlatform(std::shared_ptr<HeadlessBundle> bundle, std::shared_ptr<HeadlessProcessInfo> process,
                                   std::shared_ptr<OutputStream> logEcho, std::optional<std::size_t> keptLogEntries)
    : application(std::make_shared<HeadlessApplication>())
    , menus(std::make_shared<HeadlessMenuFactory>())
    , windows(std::make_shared<HeadlessWindowServer>())
    , webViews(std::make_shared<HeadlessWebViewFactory>())
    , alerts(std::make_shared<HeadlessAlertFactory>())
    , pasteboard(std::make_shared<HeadlessPasteboard>())
    , workspace(std::make_shared<HeadlessWorkspace>())
    , mainBundle(std::move(bundle))
    , processes(std::make_shared<HeadlessProcessLauncher>())
    , keyEvents(std::make_shared<HeadlessKeyEvents>())
    , notifications(std::make_shared<NotificationCenter>())
    , fileSystem(std::make_shared<HeadlessFileSystem>())
    , processInfo(std::move(process))
    , userDefaults(std::make_shared<HeadlessUserDefaults>(
          fileSystem, processInfo->homeDirectory() / "Library/Preferences",
          mainBundle->bundleIdentifier().value_or("com.nuvlo.client")))
    , systemLog(std::make_shared<HeadlessSystemLog>(std::move(logEcho), keptLogEntries))
    , colors(std::make_shared<HeadlessColorSystem>())
    , filePanels(std::make_shared<HeadlessFilePanels>())
    , popovers(std::make_shared<HeadlessPopoverFactory>())
    , applicationHiddenLink(application->observeHidden(
          [windows = std::weak_ptr(windows)](bool hidden) {
              if (auto server = windows.lock())
                  server->setApplicationHidden(hidden);
          }))
    , accessibility(std::make_shared<HeadlessAccessibility>())
    , processAudio(std::make_shared<HeadlessProcessAudio>())
    , processTable(std::make_shared<HeadlessProcessTable>())
    , fileInformation(std::make_shared<HeadlessFileInformation>())
{
}

std::shared_ptr<PlatformEnvironment> HeadlessPlatform::environment() const
{
    auto environment = std::make_shared<PlatformEnvironment>();
    environment->application = application;
    environment->menus = menus;
    environment->windows = windows;
    environment->webViews = webViews;
    environment->alerts = alerts;
    environment->pasteboard = pasteboard;
    environment->workspace = workspace;
    environment->mainBundle = mainBundle;
    environment->processes = processes;
    environment->keyEvents = keyEvents;
    environment->notifications = notifications;
    environment->fileSystem = fileSystem;
    environment->processInfo = processInfo;
    environment->userDefaults = userDefaults;
    environment->systemLog = systemLog;
    environment->colors = colors;
    environment->filePanels = filePanels;
    environment->popovers = popovers;
    environment->accessibility = accessibility;
    environment->processAudio = processAudio;
    environment->processTable = processTable;
    environment->fileInformation = fileInformation;
    environment->sessionState = sessionState;
    environment->screenCapture = screenCapture;
    environment->colorPanel = colorPanel;
    environment->keychain = keychain;
    environment->calendar = calendar;
    environment->audioEngines = audioEngines;
    environment->audioPlayers = audioPlayers;
    environment->microphonePermission = microphonePermission;
    environment->statusBar = statusBar;
    environment->hotKeys = hotKeys;
    environment->systemPreferences = systemPreferences;
    environment->folderWatching = folderWatching;
    environment->pdfDocuments = pdfDocuments;
    environment->scriptInterpreter = scriptInterpreter;
    environment->systemSounds = systemSounds;
    return environment;
}

} // namespace nuvlo::platform::headless
