// The ports the running process uses. main() installs the headless platform; tests install a
// fresh one per test and reach into it to act as the user, the page and the operating system.
#pragma once

#include <memory>

namespace nuvlo::platform {

// Ports are added here as forward declarations and members, one line each.
class Application;
class MenuFactory;
class WindowServer;
class WebViewFactory;
class AlertFactory;
class Pasteboard;
class Workspace;
class Bundle;
class ProcessLauncher;
class KeyEvents;
class NotificationCenter;
class FileSystem;
class UserDefaults;
class SystemLog;
class ProcessInfo;
class ColorSystem;
class FilePanels;
class PopoverFactory;
class Accessibility;
class ProcessTable;
class FileInformation;
namespace audio {
class ProcessAudio;
class AudioEngineFactory;
class AudioPlayerFactory;
class MicrophonePermission;
} // namespace audio
class SessionState;
class ScreenCapture;
class ColorPanel;
class Keychain;
class CalendarStore;
class StatusBar;
class HotKeys;
class SystemPreferences;
class FolderWatching;
class PDFDocuments;
class ScriptInterpreter;
class SystemSounds;

struct PlatformEnvironment {
    std::shared_ptr<Application> application;
    std::shared_ptr<MenuFactory> menus;
    std::shared_ptr<WindowServer> windows;
    std::shared_ptr<WebViewFactory> webViews;
    std::shared_ptr<AlertFactory> alerts;
    std::shared_ptr<Pasteboard> pasteboard;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<Bundle> mainBundle;
    std::shared_ptr<ProcessLauncher> processes;
    std::shared_ptr<KeyEvents> keyEvents;
    std::shared_ptr<NotificationCenter> notifications;
    std::shared_ptr<FileSystem> fileSystem;
    std::shared_ptr<UserDefaults> userDefaults;
    std::shared_ptr<SystemLog> systemLog;
    std::shared_ptr<ProcessInfo> processInfo;
    std::shared_ptr<ColorSystem> colors;
    std::shared_ptr<FilePanels> filePanels;
    std::shared_ptr<PopoverFactory> popovers;
    std::shared_ptr<Accessibility> accessibility;
    std::shared_ptr<audio::ProcessAudio> processAudio;
    std::shared_ptr<ProcessTable> processTable;
    std::shared_ptr<FileInformation> fileInformation;
    std::shared_ptr<SessionState> sessionState;
    std::shared_ptr<ScreenCapture> screenCapture;
    std::shared_ptr<ColorPanel> colorPanel;
    std::shared_ptr<Keychain> keychain;
    std::shared_ptr<CalendarStore> calendar;
    std::shared_ptr<audio::AudioEngineFactory> audioEngines;
    std::shared_ptr<audio::AudioPlayerFactory> audioPlayers;
    std::shared_ptr<audio::MicrophonePermission> microphonePermission;
    std::shared_ptr<StatusBar> statusBar;
    std::shared_ptr<HotKeys> hotKeys;
    std::shared_ptr<SystemPreferences> systemPreferences;
    std::shared_ptr<FolderWatching> folderWatching;
    std::shared_ptr<PDFDocuments> pdfDocuments;
    std::shared_ptr<ScriptInterpreter> scriptInterpreter;
    std::shared_ptr<SystemSounds> systemSounds;
};

// The installed environment. Throws std::logic_error when none is installed.
PlatformEnvironment& environment();
bool hasEnvironment();
void installEnvironment(std::shared_ptr<PlatformEnvironment> environment);
void resetEnvironment();

} // namespace nuvlo::platform
