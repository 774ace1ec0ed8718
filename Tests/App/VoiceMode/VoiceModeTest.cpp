#include "App/VoiceMode/VoiceModeTest.h"

#include "App/Meeting/Recorder/RecordingNotifications.h"

namespace nuvlo {

void PrintTo(const VoiceModePhase& phase, std::ostream* out)
{
    *out << phase.name();
    if (!phase.text.empty())
        *out << " \"" << phase.text << '"';
}

} // namespace nuvlo

namespace nuvlo::testing {

VoiceModeTest::VoiceModeTest()
    : platform(std::make_unique<platform::headless::HeadlessPlatform>(
          platform::headless::HeadlessBundle::forExecutable(std::filesystem::path(NUVLO_BUILD_DIR)
                                                            / "NuvloClient.app/Contents/MacOS/NuvloClient"),
          platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
          std::make_shared<platform::headless::CapturedOutputStream>()))
{
    platform::installEnvironment(platform->environment());
    // The microphone delivers the wire rate itself.
    platform->audioEngines->setInputFormat(platform::audio::AudioFormat::float32(16'000, 1));
    backend->script("PUT", "/voice-mode/settings", {ScriptedAnswer::json(200, R"({"enabled":true})")});
    run(client().updatePortAndCheckStatus()).value();
    coordinator = VoiceModeCoordinator::make(client());
}

VoiceModeTest::~VoiceModeTest()
{
    coordinator->stopForTermination();
    env.settle();
    coordinator.reset();
    env.runUntilIdle();
    env.resetPlatformEnvironment();
    env.runUntilIdle();
}

std::string VoiceModeTest::statusJSON(bool enabled, const std::string& pack, bool sessionActive)
{
    return R"({"pack":{"state":")" + pack + R"("},"settings":{"enabled":)" + (enabled ? "true" : "false")
           + R"(},"session_active":)" + (sessionActive ? "true" : "false") + "}";
}

void VoiceModeTest::scriptStatus(std::string body, int status)
{
    backend->script("GET", "/voice-mode/status", {ScriptedAnswer::json(status, std::move(body))});
}

void VoiceModeTest::scriptVoiceSocket(std::optional<runtime::Duration> readyAfter, bool dropsOnStop)
{
    WebSocketScript script;
    script.echo = false;
    script.connectionPeer = [readyAfter, dropsOnStop](const RecordedRequest&) -> WebSocketScript::ConnectionPeer {
        return [readyAfter, dropsOnStop](const RecordedFrame& frame) -> WebSocketScript::PeerAnswer {
            if (dropsOnStop && !frame.binary && frame.data == R"({"type":"stop"})") {
                WebSocketScript::PeerAnswer drop;
                drop.drop = true;
                return drop;
            }
            if (frame.binary || !readyAfter || frame.data.find(R"("type":"hello")") == std::string::npos)
                return {};
            return {{ScriptedFrame{false, R"({"type":"ready","mode":"session"})", *readyAfter}}};
        };
    };
    backend->scriptWebSocket("/voice-mode/ws", std::move(script));
}

void VoiceModeTest::perform(boost::asio::awaitable<void> operation) { run(std::move(operation)).value(); }

void VoiceModeTest::waitFor(const std::function<bool()>& done) { EXPECT_TRUE(env.runUntil(done)); }

void VoiceModeTest::startListening()
{
    perform(coordinator->start());
    waitFor([&] { return coordinator->phase.get().is(VoiceModePhase::Kind::listening); });
}

std::optional<RecordedSocket> VoiceModeTest::lastSocket() const
{
    const auto sockets = backend->sockets();
    if (sockets.empty())
        return std::nullopt;
    return sockets.back();
}

std::vector<std::string> VoiceModeTest::textFrames() const
{
    std::vector<std::string> texts;
    if (const auto socket = lastSocket())
        for (const auto& frame : socket->frames)
            if (!frame.binary)
                texts.push_back(frame.data);
    return texts;
}

std::vector<RecordedFrame> VoiceModeTest::binaryFrames() const
{
    std::vector<RecordedFrame> frames;
    if (const auto socket = lastSocket())
        for (const auto& frame : socket->frames)
            if (frame.binary)
                frames.push_back(frame);
    return frames;
}

std::vector<std::string> VoiceModeTest::settingsWrites() const
{
    std::vector<std::string> bodies;
    for (const auto& request : requestsTo("/voice-mode/settings"))
        if (request.method == "PUT")
            bodies.push_back(request.body);
    return bodies;
}

std::shared_ptr<platform::headless::HeadlessAudioEngine> VoiceModeTest::device() const
{
    const auto engines = platform->audioEngines->engines();
    return engines.empty() ? nullptr : engines.back();
}

platform::audio::PCMBuffer VoiceModeTest::microphoneBuffer(std::uint32_t frames)
{
    auto buffer = *platform::audio::PCMBuffer::make(*platform::audio::AudioFormat::float32(16'000, 1), frames);
    std::fill(buffer.channel(0), buffer.channel(0) + frames, 0.1f);
    buffer.setFrameLength(frames);
    return buffer;
}

int VoiceModeTest::runningMicrophones() const
{
    const auto engines = platform->audioEngines->engines();
    return int(std::count_if(engines.begin(), engines.end(), [](const auto& engine) { return engine->isRunning() && engine->hasTap(); }));
}

void VoiceModeTest::speak()
{
    for (const auto& engine : platform->audioEngines->engines())
        if (engine->isRunning() && engine->hasTap())
            engine->deliver(microphoneBuffer(1280));
    env.settle();
}

int VoiceModeTest::openSockets() const
{
    const auto sockets = backend->sockets();
    return int(std::count_if(sockets.begin(), sockets.end(), [](const RecordedSocket& socket) { return socket.open; }));
}

std::vector<RecordedFrame> VoiceModeTest::framesAfterStop(const RecordedSocket& socket)
{
    const auto stop = std::find_if(socket.frames.begin(), socket.frames.end(),
                                   [](const RecordedFrame& frame) { return !frame.binary && frame.data == R"({"type":"stop"})"; });
    return stop == socket.frames.end() ? std::vector<RecordedFrame>{} : std::vector<RecordedFrame>(stop + 1, socket.frames.end());
}

void VoiceModeTest::postRecording(const std::shared_ptr<int>& recorder, bool recording)
{
    platform->notifications->post(meeting::RecordingNotifications::recordingStateDidChange,
                                  {{"isRecording", recording}}, recorder);
    env.runUntilIdle();
}

} // namespace nuvlo::testing
