// Dictations as a person drives them through the hot key, the Escape cancel, the microphone's
// first buffer and the backend's transcript, in one turn or apart, with the widget closing after
// a cancel or a paste and without: every step acts on the dictation it was made for.
#include <gtest/gtest.h>

#include <thread>

#include <fmt/format.h>

#include "App/Transcription/TranscriptionWindowTest.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/EventSocket/WebSocketEvent.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Lifecycle = TranscriptionRecordingLifecycle;

enum class Control { press, release, cancel, firstBuffer, completed };

std::string_view nameOf(Control control)
{
    switch (control) {
    case Control::press:
        return "press";
    case Control::release:
        return "release";
    case Control::cancel:
        return "cancel";
    case Control::firstBuffer:
        return "buffer";
    case Control::completed:
        return "completed";
    }
    return "?";
}

class DictationSequenceTest : public TranscriptionWindowTest {
protected:
    DictationSequenceTest()
    {
        // Before the widget's own observer: what the request finds is what it would close.
        observers_.push_back(platform->notifications->addObserver("CloseTranscriptionWidgetRequest", [this](const platform::Notification&) {
            if (dictating())
                faults.push_back("a close request during a dictation");
        }));
        observers_.push_back(platform->notifications->addObserver("RecordingStateChanged", [this](const platform::Notification& notification) {
            watch();
            const auto model = controller ? controller->viewModel() : nullptr;
            if (model && notification.userInfo.at("isRecording") == false && model->recordingLifecycle.get() == Lifecycle::processing)
                ++stops_;
        }));
    }
    ~DictationSequenceTest() override
    {
        observers_.clear();
        hotkeys.transcriptionControllerOverride.reset();
    }

    // A widget that the hot key drives, open or not yet, with push-to-talk on and the settings
    // the backend also serves.
    void begin(bool open, bool closesAfterward)
    {
        if (!service().isConnected.get())
            connectQuietly();
        const TranscriptionSettings settings{.autoPaste = closesAfterward, .autoCloseOnPaste = closesAfterward,
                                             .enablePushToTalk = true};
        backend->seedSettings("/settings/transcription", json::write(json::encode(settings)));
        client().settingsCaches().cachedTranscriptionSettings.replace(settings);
        controller = std::make_shared<TranscriptionWindowController>(
            TranscriptionWindowController::Services{service().shared_from_this(), &hotkeys});
        hotkeys.transcriptionControllerOverride = controller;
        if (open) {
            controller->show(false);
            env.settle();
        }
        watched_.reset();
        handedOverBefore_ = handedOver();
        stops_ = 0;
    }

    void play(Control control)
    {
        switch (control) {
        case Control::press:
            tasks.push_back(std::make_unique<StartedTask<void>>(hotkeys.handleTranscriptionHotkey()));
            break;
        case Control::release:
            tasks.push_back(std::make_unique<StartedTask<void>>(hotkeys.handleTranscriptionKeyRelease(1.0)));
            break;
        case Control::cancel:
            tasks.push_back(std::make_unique<StartedTask<void>>(controller->cancelRecording()));
            break;
        case Control::firstBuffer:
            // Once the microphone runs, the device's thread hands it over; the main thread takes
            // it up later.
            env.settle();
            if (!platform->audioEngines->engines().empty()) {
                const auto device = engine();
                const auto buffers = sineBuffers(440, 0.5, 48000, 1, 4800, 1024);
                std::thread audioThread([&] {
                    for (const auto& buffer : buffers)
                        device->deliver(buffer);
                });
                audioThread.join();
            }
            break;
        case Control::completed:
            service().eventSubject.send(WebSocketEvent::transcriptionCompleted("typed"));
            break;
        }
    }

    // What holds whenever the main thread has run: the widget says it records exactly when the
    // microphone does, and never offers a new recording while one runs.
    void check(const std::string& when)
    {
        watch();
        const auto model = controller->viewModel();
        const bool microphone = !AudioCaptureService::activeRecordingOwnersByInstance().empty();
        const auto lifecycle = model ? model->recordingLifecycle.get() : Lifecycle::idle;
        if (lifecycle == Lifecycle::recording && !microphone)
            faults.push_back("recording without the microphone " + when);
        if (microphone && lifecycle != Lifecycle::recording && lifecycle != Lifecycle::starting)
            faults.push_back(fmt::format("the microphone records while {} {}", toString(lifecycle), when));
        if (lifecycle == Lifecycle::recording && model->transcriptionText.get() == TranscriptionWidgetViewModel::readyText)
            faults.push_back("\"Ready to record\" during a recording " + when);
    }

    // Follows the open widget's model from now on.
    void watch()
    {
        const auto model = controller ? controller->viewModel() : nullptr;
        if (!model || model == watched_.lock())
            return;
        watched_ = model;
        std::weak_ptr<TranscriptionWidgetViewModel> weak = model;
        watches_.push_back(model->transcriptionText.subscribeToChanges([this, weak](const std::string& text) {
            auto model = weak.lock();
            if (model && text == TranscriptionWidgetViewModel::readyText && model->audioCaptureService()->isRecording.get())
                faults.push_back("\"Ready to record\" while the microphone records");
        }));
    }

    bool dictating() const
    {
        const auto model = controller ? controller->viewModel() : nullptr;
        return model && (model->recordingLifecycle.get() == Lifecycle::starting || model->recordingLifecycle.get() == Lifecycle::recording);
    }

    std::size_t handedOver()
    {
        flushOutgoing();
        const auto frames = rawFramesReceived();
        return std::size_t(std::count_if(frames.begin(), frames.end(), [](const auto& frame) { return frame.binary; }));
    }

    // Lets every delay run out, then closes the widget as the person would.
    void end()
    {
        env.fastForwardBy(6s);
        check("at the end");
        for (std::size_t index = 0; index < tasks.size(); ++index)
            if (!tasks[index]->done())
                faults.push_back(fmt::format("task {} never ended", index));
        if (handedOver() - handedOverBefore_ != stops_)
            faults.push_back(fmt::format("{} stops handed over {} recordings", stops_, handedOver() - handedOverBefore_));
        controller->hide();
        env.settle();
        tasks.clear();
        watches_.clear();
        hotkeys.transcriptionControllerOverride.reset();
        controller.reset();
        env.settle();
    }

    std::vector<std::unique_ptr<StartedTask<void>>> tasks;
    std::vector<std::string> faults;

private:
    std::vector<runtime::Subscription> observers_;
    std::vector<runtime::Subscription> watches_;
    std::weak_ptr<TranscriptionWidgetViewModel> watched_;
    std::size_t handedOverBefore_ = 0;
    std::size_t stops_ = 0;
};

TEST_F(DictationSequenceTest, EveryStepActsOnTheDictationItWasMadeFor)
{
    using enum Control;
    struct Sequence {
        const char* name;
        std::vector<Control> controls;
    };
    const std::vector<Sequence> sequences{
        {"two presses", {press, press}},
        {"a dictation", {press, firstBuffer, press}},
        {"push-to-talk", {press, firstBuffer, release}},
        {"a release during the start-up, then a dictation", {press, release, press, firstBuffer, press}},
        {"a cancel during the start-up, then a dictation", {press, cancel, press, firstBuffer, press}},
        {"a cancelled dictation, then another", {press, firstBuffer, cancel, press, firstBuffer, press}},
        {"a cancelled dictation, then a long one", {press, firstBuffer, cancel, press, firstBuffer}},
        {"a transcript, then a dictation", {press, firstBuffer, press, completed, press, firstBuffer, press}},
        {"a transcript during a recording", {press, firstBuffer, completed, press, firstBuffer, press}},
    };
    const std::vector<std::pair<const char*, runtime::Duration>> gaps{{"in one turn", 0ms}, {"0.5 s apart", 500ms}, {"1.5 s apart", 1500ms}};
    for (const auto& [name, controls] : sequences)
        for (const auto& [spacing, gap] : gaps)
            for (const bool open : {false, true})
                for (const bool closesAfterward : {false, true}) {
                    const auto trace = fmt::format("{}, {}, {}, {}", name, spacing, open ? "widget open" : "widget closed",
                                                   closesAfterward ? "closing after a cancel or paste" : "staying open");
                    SCOPED_TRACE(trace);
                    begin(open, closesAfterward);
                    for (std::size_t step = 0; step < controls.size(); ++step) {
                        play(controls[step]);
                        if (gap == 0ms)
                            continue;
                        env.fastForwardBy(gap);
                        check(fmt::format("after {} {}", step, nameOf(controls[step])));
                    }
                    end();
                    EXPECT_EQ(faults, std::vector<std::string>{});
                    faults.clear();
                }
}

} // namespace
} // namespace nuvlo::testing
