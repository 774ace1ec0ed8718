#include "Settings/Transcription/TranscriptionSettingsViewModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "Models/MeetingDetectionSettingsUpdate.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/Settings/CurrentTranscriptionModel.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/Settings/TranscriptionSettingsChange.h"
#include "Settings/Transcription/MeetingDetectionStatusItem.h"
#include "Support/Installed.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

constexpr const char* transcriptionSettingsPath = "/settings/transcription";
constexpr const char* transcriptionSettingsLogContext = "TranscriptionSettings";

// The backend's current record, or none when it cannot be read or decoded.
boost::asio::awaitable<std::optional<TranscriptionSettings>> fetchTranscriptionSettings(APIClient& api)
{
    try {
        const std::string body = co_await api.get(transcriptionSettingsPath, true);
        co_return json::decodeJSON<TranscriptionSettingsResponse>(body).settings;
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// One of the two model lists, or none, logged, when it cannot be read.
boost::asio::awaitable<std::vector<TranscriptionModelOption>>
modelListOrLogged(boost::asio::awaitable<std::vector<TranscriptionModelOption>> load, const char* failureText)
{
    try {
        auto options = co_await std::move(load);
        co_return options;
    } catch (const std::exception& error) {
        DevLogger::shared().error(std::string(failureText) + LogRedactor::text(error.what()),
                                  transcriptionSettingsLogContext);
    }
    co_return std::vector<TranscriptionModelOption>{};
}

} // namespace

std::shared_ptr<TranscriptionSettingsViewModel> TranscriptionSettingsViewModel::make(APIClient& api)
{
    auto model = std::shared_ptr<TranscriptionSettingsViewModel>(new TranscriptionSettingsViewModel(api));
    model->tasks_.spawn("transcription model lists", loadModelsKeepingAlive(model));
    return model;
}

TranscriptionSettingsViewModel::TranscriptionSettingsViewModel(APIClient& api)
    : api(api)
    , startupOrder_(api.settingsCaches().orders.of(meetingDetectionSettingsPath))
{
}

boost::asio::awaitable<void>
TranscriptionSettingsViewModel::loadModelsKeepingAlive(std::shared_ptr<TranscriptionSettingsViewModel> self)
{
    co_await self->loadModels();
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::loadSettings()
{
    std::function<boost::asio::awaitable<std::optional<TranscriptionSettings>>()> read = [this] {
        return fetchTranscriptionSettings(api);
    };
    auto loading = recordOrder_.load(std::move(read));
    const auto settings = co_await std::move(loading);
    if (settings) {
        applyTranscriptionSettings(*settings);
        api.settingsCaches().cachedTranscriptionSettings.replace(*settings);
    }
    co_await loadMeetingDetectionStartup();
    co_return settings.has_value();
}

void TranscriptionSettingsViewModel::applyTranscriptionSettings(const TranscriptionSettings& settings)
{
    if (const auto delay = transcriptionModelUnloadDelay(settings.modelUnloadDelay))
        selectedUnloadDelay.set(*delay);
    autoPasteTranscription.set(settings.autoPaste);
    autoCloseOnPaste.set(settings.autoCloseOnPaste);
    transcriptionLanguage.set(settings.language);
    selectedModel.set(settings.selectedModel);
    enablePushToTalk.set(settings.enablePushToTalk);
    pushToTalkThresholdMs.set(settings.pushToTalkThresholdMs);
    autoRetranscribeOnStop.set(settings.autoRetranscribeOnStop);
    autoRetranscribeDuringRecording.set(settings.autoRetranscribeDuringRecording);
    retranscribeWindowMinutes.set(std::llround(static_cast<double>(settings.retranscribeWindowSeconds) / 60.0));
    autoAnalyzeOnComplete.set(settings.autoAnalyzeOnComplete);
    autoAnalyzeModes.set(settings.autoAnalyzeModes);
    autoAnalyzeCustomInstructions.set(settings.autoAnalyzeCustomInstructions);
    autoAnalyzeTiming.set(settings.autoAnalyzeTiming);
    liveTranscriptionByDefault.set(settings.liveTranscriptionByDefault);
    textReplacements.set(settings.textReplacements);
}

boost::asio::awaitable<void> TranscriptionSettingsViewModel::loadModels()
{
    auto localLoad = modelListOrLogged(TranscriptionModelOption::loadLocal(api),
                                       "Failed to load local transcription models: ");
    auto local = co_await std::move(localLoad);
    auto remoteLoad = modelListOrLogged(TranscriptionModelOption::loadAPI(api),
                                        "Failed to load API transcription models: ");
    auto remote = co_await std::move(remoteLoad);
    std::vector<std::string> available;
    for (const auto& option : remote)
        available.push_back(option.id);
    for (const auto& option : local)
        available.push_back(option.displayName);
    localModels.set(std::move(local));
    apiModels.set(std::move(remote));
    availableModels.set(available);
    if (!available.empty() && selectedModel.get().empty())
        selectedModel.set(available.front());
    try {
        auto current = co_await loadTranscriptionModelSetting(api);
        selectedModel.set(std::move(current));
    } catch (const std::exception&) {
        // The selection stays as the record or the lists left it.
    }
}

boost::asio::awaitable<void> TranscriptionSettingsViewModel::loadMeetingDetectionStartup()
{
    std::function<boost::asio::awaitable<MeetingDetectionSettingsData>()> read = [this] {
        return getMeetingDetectionSettings(api);
    };
    try {
        auto loading = startupOrder_.load(std::move(read));
        const auto settings = co_await std::move(loading);
        startMeetingDetectionAtStartup.set(settings.startAtStartup);
    } catch (const std::exception&) {
    }
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::changeRecord(RecordChange change)
{
    const auto underWay = recordOrder_.beginChange();
    try {
        auto write = changeTranscriptionSettings(api, std::move(change));
        co_await std::move(write);
        co_return true;
    } catch (const std::exception&) {
    }
    co_return false;
}

template <class T>
boost::asio::awaitable<bool> TranscriptionSettingsViewModel::update(Field<T> field, T value, RecordChange change,
                                                                    bool rollsBack)
{
    T previous = (this->*field).get();
    (this->*field).set(std::move(value));
    auto write = changeRecord(std::move(change));
    const bool stored = co_await std::move(write);
    if (!stored && rollsBack)
        (this->*field).set(std::move(previous));
    co_return stored;
}

template <class T>
boost::asio::awaitable<bool> TranscriptionSettingsViewModel::update(Field<T> field, T TranscriptionSettings::*recordField,
                                                                    T value, bool rollsBack)
{
    auto change = [recordField, value](TranscriptionSettings& record) { record.*recordField = value; };
    auto write = update(field, value, std::move(change), rollsBack);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateSelectedModel(std::string modelId)
{
    auto write = update(&TranscriptionSettingsViewModel::selectedModel,
                        &TranscriptionSettings::selectedModel, modelId, true);
    if (!co_await std::move(write))
        co_return false;
    try {
        auto align = setCurrentTranscriptionModel(api, modelId);
        co_await std::move(align);
    } catch (const std::exception&) {
        // Only the dictation record's write counts.
    }
    co_return true;
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateUnloadDelay(TranscriptionModelUnloadDelay delay)
{
    const auto seconds = rawValue(delay);
    auto write = update(&TranscriptionSettingsViewModel::selectedUnloadDelay, delay,
                        [seconds](TranscriptionSettings& record) { record.modelUnloadDelay = seconds; }, true);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoPaste(bool enabled)
{
    auto write = update(&TranscriptionSettingsViewModel::autoPasteTranscription,
                        &TranscriptionSettings::autoPaste, enabled, true);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoCloseOnPaste(bool enabled)
{
    auto write = update(&TranscriptionSettingsViewModel::autoCloseOnPaste,
                        &TranscriptionSettings::autoCloseOnPaste, enabled, true);
    if (!co_await std::move(write))
        co_return false;
    // The dictation widget reads the cache; let it hold what the backend now keeps.
    if (const auto stored = co_await fetchTranscriptionSettings(api))
        api.settingsCaches().cachedTranscriptionSettings.replace(*stored);
    co_return true;
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updatePushToTalk(bool enabled)
{
    auto write = update(&TranscriptionSettingsViewModel::enablePushToTalk,
                        &TranscriptionSettings::enablePushToTalk, enabled, true);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updatePushToTalkThreshold(std::int64_t thresholdMs)
{
    auto write = update(&TranscriptionSettingsViewModel::pushToTalkThresholdMs,
                        &TranscriptionSettings::pushToTalkThresholdMs, thresholdMs, true);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool>
TranscriptionSettingsViewModel::updateTextReplacements(std::vector<TranscriptionTextReplacementRule> rules)
{
    auto write = update(&TranscriptionSettingsViewModel::textReplacements,
                        &TranscriptionSettings::textReplacements, rules, true);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateMeetingDetectionStartup(bool enabled)
{
    const auto underWay = startupOrder_.beginChange();
    const bool previous = startMeetingDetectionAtStartup.get();
    startMeetingDetectionAtStartup.set(enabled);
    MeetingDetectionSettingsUpdate change;
    change.startAtStartup = enabled;
    // Starting at start-up means detecting; turning it off leaves detection as it is.
    if (enabled)
        change.enabled = true;
    try {
        auto write = updateMeetingDetectionSettings(api, std::move(change));
        co_await std::move(write);
    } catch (const std::exception&) {
        startMeetingDetectionAtStartup.set(previous);
        co_return false;
    }
    const auto statusItem = Installed<MeetingDetectionStatusItem>::get();
    auto refresh = statusItem->refreshMeetingDetectionState();
    co_await std::move(refresh);
    co_return true;
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoRetranscribeOnStop(bool enabled)
{
    auto write = update(&TranscriptionSettingsViewModel::autoRetranscribeOnStop,
                        &TranscriptionSettings::autoRetranscribeOnStop, enabled, false);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoRetranscribeDuringRecording(bool enabled)
{
    auto write = update(&TranscriptionSettingsViewModel::autoRetranscribeDuringRecording,
                        &TranscriptionSettings::autoRetranscribeDuringRecording, enabled, false);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateRetranscribeWindowMinutes(std::int64_t minutes)
{
    // The record keeps seconds in 64 bits; a larger window would overflow on the way.
    const auto bounded = std::clamp<std::int64_t>(minutes, 1, std::numeric_limits<std::int64_t>::max() / 60);
    auto write = update(&TranscriptionSettingsViewModel::retranscribeWindowMinutes, bounded,
                        [bounded](TranscriptionSettings& record) { record.retranscribeWindowSeconds = bounded * 60; },
                        false);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoAnalyzeOnComplete(bool enabled)
{
    auto write = update(&TranscriptionSettingsViewModel::autoAnalyzeOnComplete,
                        &TranscriptionSettings::autoAnalyzeOnComplete, enabled, false);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoAnalyzeMode(std::string mode, bool isOn)
{
    auto modes = autoAnalyzeModes.get();
    if (!isOn)
        std::erase(modes, mode);
    else if (std::ranges::find(modes, mode) == modes.end())
        modes.push_back(mode);
    auto write = update(&TranscriptionSettingsViewModel::autoAnalyzeModes,
                        &TranscriptionSettings::autoAnalyzeModes, modes, false);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoAnalyzeCustomInstructions(std::string instructions)
{
    auto write = update(&TranscriptionSettingsViewModel::autoAnalyzeCustomInstructions,
                        &TranscriptionSettings::autoAnalyzeCustomInstructions, instructions, false);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateAutoAnalyzeTiming(std::string timing)
{
    auto write = update(&TranscriptionSettingsViewModel::autoAnalyzeTiming,
                        &TranscriptionSettings::autoAnalyzeTiming, timing, false);
    co_return co_await std::move(write);
}

boost::asio::awaitable<bool> TranscriptionSettingsViewModel::updateLiveTranscriptionByDefault(bool enabled)
{
    auto write = update(&TranscriptionSettingsViewModel::liveTranscriptionByDefault,
                        &TranscriptionSettings::liveTranscriptionByDefault, enabled, true);
    co_return co_await std::move(write);
}

} // namespace nuvlo
