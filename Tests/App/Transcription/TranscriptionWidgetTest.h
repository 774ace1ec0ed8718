// The dictation widget's view model on the headless engine against the stand-in's /ws (no echo),
// in virtual time, with its own hot-key service and a frontmost application with one titled window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/Transcription/TranscriptionWidgetViewModel.h"
#include "Models/TranscriptionSettings.h"
#include "Platform/NotificationCenter.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Support/AudioCaptureTest.h"

namespace nuvlo::testing {

class TranscriptionWidgetTest : public AudioCaptureTest {
protected:
    static constexpr int frontmostPID = 4242;

    TranscriptionWidgetTest();
    ~TranscriptionWidgetTest() override;

    // Connected quietly, with the cached transcription settings in place.
    void makeViewModel(TranscriptionSettings settings = {});
    std::shared_ptr<platform::headless::HeadlessAudioEngine> engine() const;

    // Runs initialize and settles; a start-up then waits for its first buffer.
    std::unique_ptr<StartedTask<void>> initialize(bool autoStart);
    // A recording that runs: initialised with an automatic start and fed a first buffer.
    void startRecordingRunning();
    void feedAudio();
    // Events from the backend's transcription channel.
    void receiveEvent(const std::string& event, const std::string& data);
    // The notifications of `name` posted so far.
    std::vector<platform::Notification> posted(const std::string& name) const;

    // A service of its own, with no agent-task microphone.
    std::shared_ptr<HotkeyService> hotkeyService = HotkeyService::make(client(), nullptr);
    HotkeyService& hotkeys = *hotkeyService;
    std::shared_ptr<TranscriptionWidgetViewModel> viewModel;

private:
    std::vector<platform::Notification> notifications_;
    std::vector<runtime::Subscription> observers_;
};

} // namespace nuvlo::testing
