// The application delegate in-process: a headless platform whose home is the test's, the client
// against the stand-in backend, and a backend launch that starts nothing (the stand-in is up, or
// down, as the test makes it). Tests launch and terminate the delegate as the system would.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "App/AppDelegate/AppDelegate.h"
#include "App/ModelDownload/GlobalModelDownloadMonitor.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Services/Auth/AuthService.h"
#include "Services/BackendSupervision/BackendResponsivenessMonitor.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Preferences/APIKeyPreferenceManager.h"
#include "Support/BackendClientTest.h"
#include "Support/RunProfileValues.h"

namespace nuvlo::testing {

class AppDelegateTest : public BackendClientTest {
protected:
    // The bundle's "CFBundleName", when it has one; the run profile the delegate is made in.
    // With `backendURLOption` the delegate's client names the stand-in by "--backend-url" rather
    // than through the port file.
    explicit AppDelegateTest(std::optional<std::string> bundleName = "Nuvlo Client", RunProfileValues profile = {},
                             bool backendURLOption = false);
    ~AppDelegateTest() override;

    // The launch as the platform runs it; its one blocking read may take the virtual 5 s.
    void launch();
    // Runs the tasks the launch started while virtual time moves on `span`.
    void runFor(runtime::Duration span);
    // The termination as the platform runs it; its shutdown wait may take the virtual 2 s.
    void terminate();
    // The backend's voice mode installed and off, its socket answering "ready" and nothing more.
    void scriptVoiceModeReady();

    // Standard output so far.
    std::string printed() const;
    // The local key monitors the launch installed and keeps: those of the hot-key service and of
    // the start-up window's own shortcuts (which go with the window) are not counted.
    std::size_t launchMonitors() const;
    // The Command-W and Command-M monitors of the open setup windows, which go with them.
    std::size_t setupWindowMonitors() const;
    // How often "HotkeyStateChanged" has been posted.
    int hotkeyStateChanges() const { return hotkeyStateChanges_; }

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::shared_ptr<HotkeyService> hotkeys;
    std::size_t hotkeyServiceMonitors = 0;
    std::shared_ptr<GlobalModelDownloadMonitor> downloads = std::make_shared<GlobalModelDownloadMonitor>();
    std::shared_ptr<WebSocketService> socket;
    std::shared_ptr<BackendResponsivenessMonitor> monitor;
    // The account session the settings window shows, on this test's client.
    std::shared_ptr<APIKeyPreferenceManager> apiKeyPreferences;
    std::unique_ptr<AuthService> auth;
    std::shared_ptr<AppDelegate> delegate;

private:
    RunProfileValues previousProfile_;
    // Where the process's meeting interface showed before the test: a delegate let go with its
    // meeting window open never says the window went.
    bool standaloneVisibleBefore_;
    bool boardVisibleBefore_;
    runtime::Subscription hotkeyStateTap_;
    int hotkeyStateChanges_ = 0;
};

} // namespace nuvlo::testing
