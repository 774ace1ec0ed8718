#include "Settings/Transcription/ReactTranscriptionSettingsWebView.h"

#include <array>
#include <utility>

#include "Models/TranscriptionModelUnloadDelay.h"
#include "Platform/JSON/Coding.h"
#include "Settings/Transcription/TranscriptionSettingsViewModel.h"

namespace nuvlo {

namespace {

boost::json::value transcriptionModelOptionObject(const TranscriptionModelOption& option)
{
    return {{"id", option.id},
            {"displayName", option.displayName},
            {"isApiModel", option.isApiModel},
            {"provider", option.provider ? boost::json::value(*option.provider) : boost::json::value(nullptr)}};
}

boost::json::array transcriptionModelOptionArray(const std::vector<TranscriptionModelOption>& options)
{
    boost::json::array array;
    for (const auto& option : options)
        array.push_back(transcriptionModelOptionObject(option));
    return array;
}

} // namespace

const boost::json::array& ReactTranscriptionSettingsWebView::unloadDelayOptions()
{
    static const boost::json::array options = [] {
        static constexpr std::array<const char*, 9> labels = {
            "Immediately", "5 seconds", "30 seconds", "1 minute", "2 minutes", "5 minutes", "10 minutes", "30 minutes", "1 hour"};
        boost::json::array made;
        for (const auto delay : allTranscriptionModelUnloadDelays())
            made.push_back({{"seconds", rawValue(delay)}, {"label", labels[static_cast<std::size_t>(delay)]}});
        return made;
    }();
    return options;
}

SettingsPaneBridge::Body ReactTranscriptionSettingsWebView::settingsState(const TranscriptionSettingsViewModel& viewModel)
{
    return {{"selectedModel", viewModel.selectedModel.get()},
            {"apiModels", transcriptionModelOptionArray(viewModel.apiModels.get())},
            {"localModels", transcriptionModelOptionArray(viewModel.localModels.get())},
            {"unloadDelaySeconds", rawValue(viewModel.selectedUnloadDelay.get())},
            {"autoPasteTranscription", viewModel.autoPasteTranscription.get()},
            {"autoCloseOnPaste", viewModel.autoCloseOnPaste.get()},
            {"startMeetingDetectionAtStartup", viewModel.startMeetingDetectionAtStartup.get()},
            {"enablePushToTalk", viewModel.enablePushToTalk.get()},
            {"pushToTalkThresholdMs", viewModel.pushToTalkThresholdMs.get()},
            {"textReplacements", json::encode(viewModel.textReplacements.get())}};
}

void ReactTranscriptionSettingsWebView::sendInit(const TranscriptionSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendInit({{"settings", settingsState(viewModel)}, {"unloadDelayOptions", unloadDelayOptions()}});
}

void ReactTranscriptionSettingsWebView::sendSnapshot(const TranscriptionSettingsViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot({{"settings", settingsState(viewModel)}});
}

void ReactTranscriptionSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    if (!requestId)
        return malformed(type);
    const auto flag = [&](const Request<bool>& callback) {
        if (const auto enabled = boolValue(body, "enabled"))
            fire(callback, *requestId, *enabled);
        else
            malformed(type);
    };
    const auto integer = [&](const Request<std::int64_t>& callback, std::string_view key) {
        if (const auto number = integerValue(body, key))
            fire(callback, *requestId, *number);
        else
            malformed(type);
    };
    if (type == "requestUpdateSelectedModel") {
        if (const auto modelId = stringValue(body, "modelId"))
            fire(onRequestUpdateSelectedModel, *requestId, *modelId);
        else
            malformed(type);
    } else if (type == "requestUpdateUnloadDelay") {
        integer(onRequestUpdateUnloadDelay, "seconds");
    } else if (type == "requestUpdateAutoPaste") {
        flag(onRequestUpdateAutoPaste);
    } else if (type == "requestUpdateAutoCloseOnPaste") {
        flag(onRequestUpdateAutoCloseOnPaste);
    } else if (type == "requestUpdateMeetingDetectionStartup") {
        flag(onRequestUpdateMeetingDetectionStartup);
    } else if (type == "requestUpdatePushToTalk") {
        flag(onRequestUpdatePushToTalk);
    } else if (type == "requestUpdatePushToTalkThreshold") {
        integer(onRequestUpdatePushToTalkThreshold, "thresholdMs");
    } else if (type == "requestUpdateTextReplacements") {
        handleTextReplacements(*requestId, body);
    } else {
        malformed(type);
    }
}

void ReactTranscriptionSettingsWebView::handleTextReplacements(const std::string& requestId, const Body& body)
{
    const auto* rules = body.if_contains("rules");
    if (!rules || !rules->is_array())
        return malformed("requestUpdateTextReplacements");
    std::vector<TranscriptionTextReplacementRule> parsed;
    for (const auto& entry : rules->get_array()) {
        const auto* rule = entry.if_object();
        const auto source = rule ? stringValue(*rule, "source") : std::nullopt;
        const auto replacement = rule ? stringValue(*rule, "replacement") : std::nullopt;
        if (!source || !replacement)
            return malformed("requestUpdateTextReplacements");
        parsed.push_back({*source, *replacement});
    }
    fire(onRequestUpdateTextReplacements, requestId, parsed);
}

} // namespace nuvlo
