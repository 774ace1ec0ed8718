// Voice mode on the headless platform against the stand-in's "/voice-mode" routes, in virtual
// time: the status and settings answers scripted per test, and a voice socket whose peer answers
// hello with ready (at once, late or never).
#pragma once

#include <memory>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "App/VoiceMode/VoiceModeCoordinator.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {

// A phase in a failure message: its name and text.
void PrintTo(const VoiceModePhase& phase, std::ostream* out);

} // namespace nuvlo

namespace nuvlo::testing {

class VoiceModeTest : public BackendClientTest {
protected:
    VoiceModeTest();
    ~VoiceModeTest() override;

    static std::string statusJSON(bool enabled = false, const std::string& pack = "installed", bool sessionActive = false);
    void scriptStatus(std::string body, int status = 200);
    // The socket's peer sends ready `readyAfter` after hello (never without one), and records;
    // with `dropsOnStop` it drops the connection as soon as it reads the client's stop.
    void scriptVoiceSocket(std::optional<runtime::Duration> readyAfter = runtime::Duration::zero(), bool dropsOnStop = false);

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
    // `frames` of a steady tone at the wire rate, as the microphone delivers it.
    static platform::audio::PCMBuffer microphoneBuffer(std::uint32_t frames);
    // The device engines running with a tap: the microphone as the system sees it.
    int runningMicrophones() const;
    // One 80 ms buffer to every running microphone, as the person speaks on.
    void speak();
    int openSockets() const;
    // Every frame a socket received after the client's stop message; none when it sent none.
    static std::vector<RecordedFrame> framesAfterStop(const RecordedSocket& socket);
    // A recorder's notification, as a meeting recorder posts it.
    void postRecording(const std::shared_ptr<int>& recorder, bool recording);

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::shared_ptr<VoiceModeCoordinator> coordinator;
};

} // namespace nuvlo::testing
