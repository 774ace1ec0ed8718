#include "Services/Hotkeys/HotkeyServiceTest.h"

#include <fmt/format.h>

#include "App/AgentTaskResult/AgentTaskFollowUpCaptureLease.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo::testing {

boost::asio::awaitable<void> ScriptedDictation::startRecording()
{
    calls.push_back("start");
    isOpen = true;
    state = State::starting;
    if (startDuration > runtime::Duration::zero())
        co_await runtime::sleepFor(startDuration);
    if (state != State::starting)
        co_return;
    state = State::recording;
    isRecording.set(true);
}

void ScriptedDictation::stopRecording()
{
    calls.push_back("stop");
    state = State::processing;
    isRecording.set(false);
}

boost::asio::awaitable<void> ScriptedDictation::cancelRecording()
{
    calls.push_back("cancel");
    state = State::idle;
    isRecording.set(false);
    co_return;
}

HotkeyServiceTest::HotkeyServiceTest()
{
    backend->seedSettings("/settings/hotkeys", defaultHotkeySettings());
    AssistantSessionWebView::hostOptions() = [] { return NuvloWebViewConfigurationFactory::Options{}; };
    delegate->statusBarManager = std::make_shared<StatusBarManager>();
    platform->application->setDelegate(delegate);
    auto refresh = std::make_shared<StartedTask<void>>(client().updatePortAndCheckStatus());
    waitFor([&] { return refresh->done(); });
    setTranscriptionPushToTalk(false);
}

HotkeyServiceTest::~HotkeyServiceTest()
{
    hotkeyService.reset();
    AudioCaptureService::activeRecordingOwnersByInstance().clear();
    AgentTaskFollowUpCaptureLease::shared() = {};
    AssistantSessionWindowController::sharedController().reset();
    AssistantSessionWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
    observers_.clear();
}

HotkeyService& HotkeyServiceTest::makeService(bool monitoringAtStartup)
{
    BehaviorSettings behavior;
    behavior.enableMonitoringAtStartup = monitoringAtStartup;
    client().settingsCaches().cachedBehaviorSettings.replace(behavior);
    hotkeyService = HotkeyService::make(client(), nullptr);
    hotkeyService->transcriptionControllerOverride = dictation;
    return *hotkeyService;
}

void HotkeyServiceTest::configure() { run(hotkeyService->configureInitialHotkeys()); }

void HotkeyServiceTest::setTranscriptionPushToTalk(bool enabled, std::int64_t thresholdMs)
{
    TranscriptionSettings settings;
    settings.enablePushToTalk = enabled;
    settings.pushToTalkThresholdMs = thresholdMs;
    client().settingsCaches().cachedTranscriptionSettings.replace(settings);
}

void HotkeyServiceTest::countNotifications(std::string name)
{
    observers_.push_back(platform->notifications->addObserver(
        name, [this, name](const platform::Notification&) { ++notifications_[name]; }));
}

int HotkeyServiceTest::notificationCount(const std::string& name) const
{
    const auto found = notifications_.find(name);
    return found == notifications_.end() ? 0 : found->second;
}

void HotkeyServiceTest::modifiers(platform::KeyModifiers held)
{
    platform->keyEvents->sendFlagsChanged(held, platform::headless::KeyEventTarget::otherApplication);
    env.runUntilIdle();
}

void HotkeyServiceTest::doublePress(platform::KeyModifiers modifier, runtime::Duration gap)
{
    modifiers(modifier);
    modifiers(platform::KeyModifiers::none);
    env.fastForwardBy(gap);
    modifiers(modifier);
}

void HotkeyServiceTest::scriptGeneralPushToTalk(bool enabled, std::int64_t thresholdMs)
{
    const auto preference = fmt::format(R"({{"enable_push_to_talk":{},"push_to_talk_threshold_ms":{}}})", enabled, thresholdMs);
    backend->script("GET", "/settings",
                    {ScriptedAnswer::json(200, R"({"status":"success","preferences":{"agent_task":)" + preference +
                                                   R"(,"assistant_session":)" + preference + "}}")});
}

void HotkeyServiceTest::postRecordingState(bool isRecording, std::string source)
{
    platform->notifications->post("RecordingStateChanged", {{"isRecording", isRecording}, {"source", source}});
}

} // namespace nuvlo::testing
