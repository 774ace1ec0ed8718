// The defaults beside the reasoning model: each write sends only the key it changes, and a value
// is published only after the backend took it.
#include <exception>
#include <functional>
#include <optional>

#include "Models/AppearanceSettingsResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/ConversationWidgetSettingsAPI.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr const char* agentTaskSettingsPath = "/settings/agent-task";
constexpr const char* assistantSessionSettingsPath = "/settings/assistant-session";
constexpr const char* reasoningAppearancePath = "/settings/appearance";
constexpr const char* reasoningConversationWidgetPath = "/settings/conversation-widget";
constexpr const char* reasoningModelSettingsPath = "/settings/models";

std::string defaultsFailureText(const char* prefix, const std::exception_ptr& failure)
{
    return prefix + runtime::describeFailure(failure, "Unknown error");
}

} // namespace

boost::asio::awaitable<bool> ReasoningSettingsViewModel::writeModelSetting(const char* key, const boost::json::value& value,
                                                                           const char* failurePrefix)
{
    const auto underWay = orderOf(reasoningModelSettingsPath).beginChange();
    std::exception_ptr failure;
    try {
        boost::json::object change;
        change[key] = value;
        co_await writer_->write(std::move(change));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = defaultsFailureText(failurePrefix, failure);
    co_return !failure;
}

boost::asio::awaitable<bool> ReasoningSettingsViewModel::putOneKey(const char* path, const char* key,
                                                                   const boost::json::value& value, const char* failurePrefix)
{
    const auto underWay = orderOf(path).beginChange();
    std::exception_ptr failure;
    try {
        boost::json::object change;
        change[key] = value;
        auto body = json::write(change);
        [[maybe_unused]] auto answer = co_await client_.put(path, std::move(body));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = defaultsFailureText(failurePrefix, failure);
    co_return !failure;
}

template <class Change>
void ReasoningSettingsViewModel::updateAgentTaskCache(Change change)
{
    auto cached = getCachedAgentTaskSettings(client_);
    change(cached);
    client_.settingsCaches().cachedAgentTaskSettings.replace(std::move(cached));
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::loadAssistantSessionSettings()
{
    std::exception_ptr failure;
    try {
        const auto body = co_await readInOrder(assistantSessionSettingsPath);
        const auto settings = json::decodeJSON<AssistantSessionSettingsResponse>(body).settings;
        assistantSessionPushToTalk = settings.enablePushToTalk;
        assistantSessionPushToTalkThreshold = settings.pushToTalkThresholdMs;
        assistantSessionDefaultModality = lowercased(settings.defaultInputModality) == "type"
                                              ? AssistantSessionInputMode::type
                                              : AssistantSessionInputMode::speak;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = defaultsFailureText("Failed to load Vask settings: ", failure);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::loadAgentTaskSettings()
{
    std::exception_ptr failure;
    try {
        const auto body = co_await readInOrder(agentTaskSettingsPath);
        auto settings = json::decodeJSON<AgentTaskSettingsResponse>(body).settings;
        agentTaskPushToTalk = settings.enablePushToTalk;
        agentTaskPushToTalkThreshold = settings.pushToTalkThresholdMs;
        agentTaskDefaultModality =
            lowercased(settings.defaultInputModality) == "text" ? AgentTaskInputModality::text : AgentTaskInputModality::voice;
        agentTaskAutoReopenOnCompletion = settings.autoReopenOnCompletion;
        client_.settingsCaches().cachedAgentTaskSettings.replace(std::move(settings));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = defaultsFailureText("Failed to load Tesmar settings: ", failure);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::loadAgentTaskChainExpansion()
{
    std::exception_ptr failure;
    try {
        const auto body = co_await readInOrder(reasoningAppearancePath);
        const auto answer = json::parse(body);
        auto decoded = json::decode<AppearanceSettingsResponse>(answer).settings.agentTaskChainExpansion;
        // The record's decoding replaces a choice it does not know; this pane shows what is stored.
        const auto* stored = answer.as_object().at("settings").as_object().if_contains("agent_task_chain_expansion");
        agentTaskChainExpansion = stored && stored->is_string() ? std::string(stored->get_string()) : std::move(decoded);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = defaultsFailureText("Failed to load the Tesmar turn expansion setting: ", failure);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::loadConversationSettings()
{
    std::function<boost::asio::awaitable<ConversationWidgetSettings>()> read = [this] {
        return getConversationWidgetSettings(client_);
    };
    try {
        auto reading = orderOf(reasoningConversationWidgetPath).load(std::move(read));
        const auto settings = co_await std::move(reading);
        conversationDefaultConversationOnly = settings.defaultConversationOnly.value_or(false);
    } catch (const std::exception&) {
    }
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateCloseAssistantSessionOnInsert(bool enabled)
{
    const boost::json::value sent = enabled;
    if (co_await writeModelSetting("close_assistant_session_on_insert", sent,
                                   "Failed to update the close-on-insert setting: "))
        closeAssistantSessionOnInsert = enabled;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAssistantOutputPasteMode(AssistantOutputPasteMode mode)
{
    const boost::json::value text = boost::json::string(json::rawText(mode));
    if (co_await writeModelSetting("assistant_output_paste_mode", text, "Failed to update the paste setting: "))
        assistantOutputPasteMode = mode;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateUseRegionSelection(bool enabled)
{
    const boost::json::value sent = enabled;
    if (co_await writeModelSetting("use_region_selection", sent, "Failed to update the region-selection setting: "))
        useRegionSelection = enabled;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateModelUnloadDelay(std::int64_t seconds)
{
    const boost::json::value sent = seconds;
    if (co_await writeModelSetting("persistence_duration", sent, "Failed to update the model unload delay: "))
        modelUnloadDelaySeconds = seconds;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateKeepModelLoadedWhileWindowOpen(bool enabled)
{
    const boost::json::value sent = enabled;
    if (co_await writeModelSetting("keep_loaded_while_window_open", sent, "Failed to update the keep-loaded setting: "))
        keepModelLoadedWhileWindowOpen = enabled;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAgentTaskDefaultModality(AgentTaskInputModality modality)
{
    const std::string text(json::rawText(modality));
    const boost::json::value sent = boost::json::string(text);
    if (!co_await putOneKey(agentTaskSettingsPath, "default_input_modality", sent,
                            "Failed to update the Tesmar default input mode: "))
        co_return;
    updateAgentTaskCache([&](AgentTaskSettings& cached) { cached.defaultInputModality = text; });
    agentTaskDefaultModality = modality;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAgentTaskAutoReopenOnCompletion(bool enabled)
{
    const bool previous = getCachedAgentTaskSettings(client_).autoReopenOnCompletion;
    const boost::json::value sent = enabled;
    if (!co_await putOneKey(agentTaskSettingsPath, "auto_reopen_on_completion", sent,
                            "Failed to update the auto-reopen setting: ")) {
        agentTaskAutoReopenOnCompletion = previous;
        co_return;
    }
    updateAgentTaskCache([&](AgentTaskSettings& cached) { cached.autoReopenOnCompletion = enabled; });
    agentTaskAutoReopenOnCompletion = enabled;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAgentTaskPushToTalk(bool enabled)
{
    const boost::json::value sent = enabled;
    if (!co_await putOneKey(agentTaskSettingsPath, "enable_push_to_talk", sent, "Failed to update Tesmar push-to-talk: "))
        co_return;
    updateAgentTaskCache([&](AgentTaskSettings& cached) { cached.enablePushToTalk = enabled; });
    agentTaskPushToTalk = enabled;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAgentTaskPushToTalkThreshold(std::int64_t thresholdMs)
{
    const boost::json::value sent = thresholdMs;
    if (!co_await putOneKey(agentTaskSettingsPath, "push_to_talk_threshold_ms", sent,
                            "Failed to update the Tesmar push-to-talk threshold: "))
        co_return;
    updateAgentTaskCache([&](AgentTaskSettings& cached) { cached.pushToTalkThresholdMs = thresholdMs; });
    agentTaskPushToTalkThreshold = thresholdMs;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAgentTaskChainExpansion(std::string value)
{
    const auto previous = agentTaskChainExpansion;
    if (!AppearanceSettings::supportedAgentTaskChainExpansions().contains(value)) {
        error = "That turn expansion choice is not supported.";
        co_return;
    }
    if (!client_.settingsCaches().cachedAppearanceSettings.get()) {
        error = "Appearance settings have not loaded yet. Try again in a moment.";
        co_return;
    }
    std::function<void(AppearanceSettings&)> change = [value](AppearanceSettings& held) { held.agentTaskChainExpansion = value; };
    std::optional<AppearanceSettings> written;
    std::exception_ptr failure;
    try {
        auto writing = writeAppearanceSettings(client_, std::move(change));
        written = co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        agentTaskChainExpansion = previous;
        error = defaultsFailureText("Failed to update the turn expansion setting: ", failure);
        co_return;
    }
    applyAppearanceSettings(*written);
    agentTaskChainExpansion = std::move(value);
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAssistantSessionDefaultModality(AssistantSessionInputMode modality)
{
    const boost::json::value sent = boost::json::string(json::rawText(modality));
    if (co_await putOneKey(assistantSessionSettingsPath, "default_input_modality", sent,
                           "Failed to update the Vask default input mode: "))
        assistantSessionDefaultModality = modality;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAssistantSessionPushToTalk(bool enabled)
{
    const boost::json::value sent = enabled;
    if (co_await putOneKey(assistantSessionSettingsPath, "enable_push_to_talk", sent, "Failed to update Vask push-to-talk: "))
        assistantSessionPushToTalk = enabled;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateAssistantSessionPushToTalkThreshold(std::int64_t thresholdMs)
{
    const boost::json::value sent = thresholdMs;
    if (co_await putOneKey(assistantSessionSettingsPath, "push_to_talk_threshold_ms", sent,
                           "Failed to update the Vask push-to-talk threshold: "))
        assistantSessionPushToTalkThreshold = thresholdMs;
}

boost::asio::awaitable<void> ReasoningSettingsViewModel::updateConversationDefaultConversationOnly(bool enabled)
{
    const auto underWay = orderOf(reasoningConversationWidgetPath).beginChange();
    std::exception_ptr failure;
    try {
        co_await nuvlo::updateConversationDefaultConversationOnly(client_, enabled);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        error = defaultsFailureText("Failed to update the Conversation only default: ", failure);
    else
        conversationDefaultConversationOnly = enabled;
}

} // namespace nuvlo
