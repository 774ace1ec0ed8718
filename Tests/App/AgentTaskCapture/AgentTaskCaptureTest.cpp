#include "App/AgentTaskCapture/AgentTaskCaptureTest.h"

#include "Platform/PlatformEnvironment.h"

namespace nuvlo::testing {

using namespace std::chrono_literals;

AgentTaskCaptureTest::AgentTaskCaptureTest()
{
    backend->script("GET", "/transcription/readiness", {ScriptedAnswer::json(200, R"({"ready":true})")});
    backend->script("POST", std::string(AgentTaskCaptureViewModel::processAudioPath), {ScriptedAnswer::json(200, "{}")});
    connectQuietly();
    events.clear();
    auto& notifications = *platform::environment().notifications;
    observers_.push_back(notifications.addObserver(std::string(agentTaskProvisionalFailedNotification),
                                                   [this](const platform::Notification& n) { failures.push_back(n.userInfo); }));
    observers_.push_back(notifications.addObserver("RecordingStateChanged", [this](const platform::Notification& n) {
        recordingStates.push_back(n.userInfo);
    }));
}

AgentTaskCaptureTest::~AgentTaskCaptureTest()
{
    observers_.clear();
    env.settle();
}

std::shared_ptr<AgentTaskCaptureViewModel> AgentTaskCaptureTest::makeModel(std::optional<std::string> rootTaskId,
                                                                           std::optional<std::string> previousTaskId)
{
    auto model = AgentTaskCaptureViewModel::make({&client(), service().shared_from_this()}, std::move(rootTaskId),
                                                 std::move(previousTaskId));
    auto& engine = engines_[model.get()] = platform->audioEngines->engines().back();
    engine->scriptInputFormats({*platform::audio::AudioFormat::float32(16000, 1)});
    newestEngine_ = engine;
    return model;
}

void AgentTaskCaptureTest::speak(AgentTaskCaptureViewModel& model, std::size_t frames)
{
    model.startCapture();
    env.settle();
    deliverFromAudioThread(*engines_.at(&model), sineBuffers(440, 0.5, 16000, 1, frames, 160));
}

void AgentTaskCaptureTest::hear(std::size_t frames)
{
    env.settle();
    deliverFromAudioThread(*newestEngine_, sineBuffers(440, 0.5, 16000, 1, frames, 160));
}

void AgentTaskCaptureTest::backendSends(const std::string& type, boost::json::object data)
{
    receive(boost::json::object{{"event_type", type}, {"data", std::move(data)}});
    env.runUntilIdle();
}

void AgentTaskCaptureTest::drive()
{
    for (int round = 0; round < 30; ++round) {
        env.settle();
        env.fastForwardBy(10ms);
    }
    env.settle();
}

} // namespace nuvlo::testing
