// A hot-key service of its own against the stand-in backend, with a headless platform whose hot
// keys, key events and alerts the tests play, a status item, and a scripted dictation controller.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Transcription/TranscriptionWidgetViewModel.h"
#include "Support/EventSocketTest.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"

namespace nuvlo::testing {

// A dictation controller whose start takes `startDuration` of virtual time.
class ScriptedDictation final : public TranscriptionHotkeyControlling {
public:
    using State = TranscriptionHotkeyGestureState::ControllerState;

    // The hot key reads the widget's state, never its model.
    std::shared_ptr<TranscriptionWidgetViewModel> viewModel() const override { return nullptr; }
    bool isWidgetOpen() const override { return isOpen; }
    State hotkeyRecordingState() const override { return isOpen ? state : State::idle; }
    runtime::Observable<bool>& recordingStatePublisher() override { return isRecording; }
    boost::asio::awaitable<void> startRecording() override;
    void stopRecording() override;
    boost::asio::awaitable<void> cancelRecording() override;

    runtime::Observable<bool> isRecording{false};
    bool isOpen = false;
    State state = State::idle;
    runtime::Duration startDuration{};
    std::vector<std::string> calls;
};

class HotkeyServiceTest : public EventSocketTest {
protected:
    HotkeyServiceTest();
    ~HotkeyServiceTest() override;

    // A new service; `monitoringAtStartup` is the cached behaviour setting that switches it on.
    HotkeyService& makeService(bool monitoringAtStartup = true);
    void configure();
    void setTranscriptionPushToTalk(bool enabled, std::int64_t thresholdMs = 750);
    // Counts the notifications of that name from now on.
    void countNotifications(std::string name);
    int notificationCount(const std::string& name) const;
    // Posts "RecordingStateChanged" as a recorder does.
    void postRecordingState(bool isRecording, std::string source = "transcription");

    // The held modifiers change in another application.
    void modifiers(platform::KeyModifiers held);
    // Down, up, and down again `gap` later, the last one held.
    void doublePress(platform::KeyModifiers modifier, runtime::Duration gap);
    // Scripts GET /settings with the push-to-talk preferences of both features.
    void scriptGeneralPushToTalk(bool enabled, std::int64_t thresholdMs = 750);

    platform::headless::HeadlessHotKeys& hotKeys() { return *platform->hotKeys; }
    std::vector<platform::KeyCombination> registered() { return hotKeys().registered(); }

    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
    std::shared_ptr<ScriptedDictation> dictation = std::make_shared<ScriptedDictation>();
    std::shared_ptr<HotkeyService> hotkeyService;

private:
    std::map<std::string, int> notifications_;
    std::vector<runtime::Subscription> observers_;
};

} // namespace nuvlo::testing
