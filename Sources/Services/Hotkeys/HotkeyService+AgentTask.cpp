// The agent-task hot key: finish a running capture or follow-up, continue the focused chain, or
// open the capture panel for a new task announced to the backend.
#include <algorithm>
#include <set>

#include <boost/json/object.hpp>

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Hotkeys/HotkeyClock.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/HotkeyWindows.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

using Mark = AgentTaskCaptureLatencyTrace::Mark;

struct PushToTalkPreference {
    bool enablePushToTalk = false;
    std::int64_t pushToTalkThresholdMs = 750;

    static constexpr auto fields()
    {
        using T = PushToTalkPreference;
        return json::fields(json::defaulted("enable_push_to_talk", &T::enablePushToTalk),
                            json::defaulted("push_to_talk_threshold_ms", &T::pushToTalkThresholdMs));
    }
};

struct PushToTalkPreferences {
    PushToTalkPreference agent_task;
    PushToTalkPreference assistant_session;

    static constexpr auto fields()
    {
        using T = PushToTalkPreferences;
        return json::fields(json::defaulted("agent_task", &T::agent_task),
                            json::defaulted("assistant_session", &T::assistant_session));
    }
};

struct GeneralPushToTalkDocument {
    PushToTalkPreferences preferences;

    static constexpr auto fields() { return json::fields(json::required("preferences", &GeneralPushToTalkDocument::preferences)); }
};

} // namespace

boost::asio::awaitable<std::optional<HotkeyService::PushToTalk>> HotkeyService::generalPushToTalk(bool agentTask)
{
    std::string body;
    try {
        body = co_await apiClient.get("/settings", false);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    std::optional<GeneralPushToTalkDocument> document;
    try {
        document = json::decodeJSON<GeneralPushToTalkDocument>(body);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    const auto& preference = agentTask ? document->preferences.agent_task : document->preferences.assistant_session;
    co_return PushToTalk{preference.enablePushToTalk, double(preference.pushToTalkThresholdMs) / 1000.0};
}

boost::asio::awaitable<void> HotkeyService::handleAgentTaskHotkey()
{
    hotkeyPressTimestamps["agentTask"] = hotkeySecondsSince1970();
    const auto windows = HotkeyService::windows();
    if (windows->isCapturing()) {
        windows->finishCapture();
        co_return;
    }
    if (windows->completeFollowUpCapture())
        co_return;
    std::set<std::string> owners;
    for (const auto& [instance, owner] : AudioCaptureService::activeRecordingOwnersByInstance())
        owners.insert(owner);
    if (!owners.empty()) {
        std::string labels;
        for (const auto& owner : owners)
            labels += (labels.empty() ? "" : ", ") + owner;
        DevLogger::shared().info("[AGENT_TASK] Voice capture blocked by active microphone owner(s): " + labels,
                                 "HotkeyService");
        co_return;
    }
    if (windows->startFocusedFollowUp())
        co_return;
    co_await beginDefaultAgentTaskCapture();
}

boost::asio::awaitable<void> HotkeyService::beginDefaultAgentTaskCapture()
{
    auto& trace = AgentTaskCaptureLatencyTrace::shared();
    trace.begin();
    const auto windows = HotkeyService::windows();
    if (!WebSocketService::checkCanAcceptAgentTask() || !windows->hasStatusItem()) {
        co_await startAgentTaskCapture();
        co_return;
    }
    windows->openCapturePanelAwaitingAcknowledgement();
    trace.mark(Mark::widgetRequested);
    const bool accepted = co_await startAgentTaskCapture();
    trace.mark(Mark::backendResponded);
    if (accepted)
        co_return;
    // Only within the panel's wait for the acknowledgement; a later refusal leaves it open.
    windows->dismissCapturePanelAfterRejection();
}

boost::asio::awaitable<bool> HotkeyService::startAgentTaskCapture()
{
    const boost::json::object body{{"wake_phrase", "hotkey_initiated"}, {"hotkey_mode", true}};
    std::string answer;
    try {
        answer = co_await apiClient.post("/api/v1/voice-listener/wake-word-callback", json::write(body), 120, false);
    } catch (const std::exception&) {
        agentTaskAudioService().reset();
        co_return false;
    }
    co_return backendAcceptedWakeWord(answer);
}

bool HotkeyService::backendAcceptedWakeWord(std::string_view answer)
{
    const auto document = json::tryParse(answer);
    const auto* object = document ? document->if_object() : nullptr;
    const auto* accepted = object ? object->if_contains("accepted") : nullptr;
    return accepted && accepted->is_bool() ? accepted->get_bool() : true;
}

boost::asio::awaitable<void> HotkeyService::handleAgentTaskKeyRelease(double pressDuration)
{
    const auto pushToTalk = co_await generalPushToTalk(true);
    if (!pushToTalk || !pushToTalk->applies(pressDuration))
        co_return;
    if (const auto windows = HotkeyService::windows(); windows->isCapturing())
        windows->finishCapture();
}

} // namespace nuvlo
