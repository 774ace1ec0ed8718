// A writing-assistant session on the client against the stand-in backend, with the headless
// microphone, workspace, pasteboard and key events, in virtual time. The notifications the
// session posts are counted.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "Support/AudioCaptureTest.h"

namespace nuvlo::testing {

class AssistantSessionTest : public AudioCaptureTest {
protected:
    static constexpr int targetPid = 4100;
    static constexpr int thirdPid = 4200;

    AssistantSessionTest();
    ~AssistantSessionTest() override;

    // A session on the test's client; its microphone is the newest headless engine.
    std::shared_ptr<AssistantSessionViewModel> makeModel();
    // Lets the recording take `frames` samples at 16 kHz.
    void speak(std::size_t frames = 1600);
    // Lets tasks, the network and the stand-in run for `span` of virtual time, `step` at a time.
    void drive(runtime::Duration span = std::chrono::milliseconds(300), runtime::Duration step = std::chrono::milliseconds(10));
    // /settings/models as the backend serves it, with the two paste settings.
    void modelSettings(std::string_view pasteMode, bool closeOnInsert);
    // "Notes" (targetPid), "Calendar" (thirdPid) and this program, with `frontPid` in front (0: none).
    void runningApplications(int frontPid, bool targetTerminated = false);
    // `first` (in place of Notes), then Calendar and this program, with `frontPid` in front.
    void runningApplications(int frontPid, std::vector<platform::RunningApplication> first);
    platform::RunningApplication target() const;
    int ownPid() const;
    int notificationCount(const std::string& name) const;
    // A complete NDJSON line.
    static std::string line(const std::string& json) { return json + "\n"; }

    std::shared_ptr<AssistantSessionViewModel> model;

private:
    std::shared_ptr<platform::headless::HeadlessAudioEngine> engine_;
    std::map<std::string, int> notifications_;
    std::vector<runtime::Subscription> observers_;
};

} // namespace nuvlo::testing
