// Voice mode on the headless platform against the stand-in's "/voice-mode" routes, in virtual
// time: the status and settings answers scripted per test, and a voice socket whose peer answers
// hello with ready (at once, late or never).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {

class VoiceModeTest : public BackendClientTest {
protected:
    VoiceModeTest();
    ~VoiceModeTest() override;

    static std::string statusJSON(bool enabled = false, const std::string& pack = "installed", bool sessionActive = false);
    void scriptStatus(std::string body, int status = 200);
    // The socket's peer sends ready `readyAfter` after hello (never without one), and records.
    void scriptVoiceSocket(std::optional<runtime::Duration> readyAfter = runtime::Duration::zero());

    // Runs an operation of the coordinator to its end.
    void perform(boost::asio::awaitable<void> operation);
    // Runs the main executor, virtual time standing, until `done` holds.
    void waitFor(const std::function<bool()>& done);
    // start(), then the backend's ready.
    void startListening();

    // The text frames the stand-in received on its last voice socket, in order.
    std::vector<std::string> textFrames() const;
    std::vector<RecordedFrame> binaryFrames() const;
    std::optional<RecordedSocket> lastSocket() const;
    // Bodies of the PUTs of "/voice-mode/settings", in order.
    std::vector<std::string> settingsWrites() const;
    std::shared_ptr<platform::headless::HeadlessAudioEngine> device() const;
    // A recorder's notification, as a meeting recorder posts it.
    void postRecording(const std::shared_ptr<int>& recorder, bool recording);

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::shared_ptr<VoiceModeCoordinator> coordinator;
};

} // namespace nuvlo::testing
