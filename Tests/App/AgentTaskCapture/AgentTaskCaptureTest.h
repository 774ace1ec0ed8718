// Capture models on the headless microphone and the event socket against the stand-in's /ws, with
// the client against the stand-in for the readiness check, the cancel notice and the submissions.
// Uploads are answered 200 unless a test scripts otherwise. The "RecordingStateChanged" and
// "AgentTaskProvisionalFailed" notifications are recorded.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "Support/AudioCaptureTest.h"

namespace nuvlo::testing {

class AgentTaskCaptureTest : public AudioCaptureTest {
protected:
    AgentTaskCaptureTest();
    ~AgentTaskCaptureTest() override;

    // A model on the test's client and socket; its recorder's engine is the newest.
    std::shared_ptr<AgentTaskCaptureViewModel> makeModel(std::optional<std::string> rootTaskId = std::nullopt,
                                                         std::optional<std::string> previousTaskId = std::nullopt);
    // Starts a voice capture and lets its recorder take `frames` samples at 16 kHz.
    void speak(AgentTaskCaptureViewModel& model, std::size_t frames = 1600);
    // The recorder of the model made last, started by its owner, takes `frames` samples at 16 kHz.
    void hear(std::size_t frames = 1600);
    // The socket's event `type` with `data`, sent by the backend and handled.
    void backendSends(const std::string& type, boost::json::object data);
    // Lets tasks, the network and the stand-in run for a few hundred virtual milliseconds.
    void drive();

    std::vector<boost::json::object> failures;
    std::vector<boost::json::object> recordingStates;

private:
    std::vector<runtime::Subscription> observers_;
    std::map<const AgentTaskCaptureViewModel*, std::shared_ptr<platform::headless::HeadlessAudioEngine>> engines_;
    std::shared_ptr<platform::headless::HeadlessAudioEngine> newestEngine_;
};

} // namespace nuvlo::testing
