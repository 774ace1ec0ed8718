#include "Settings/ActivityCapture/ReactActivityCaptureSettingsWebView.h"

#include <array>
#include <utility>

#include "Settings/ActivityCapture/ActivityCaptureAppCatalogue.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsPayloadBuilder.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"

namespace nuvlo {

namespace {

boost::json::array integerOptions(const std::vector<std::int64_t>& options)
{
    boost::json::array list;
    for (const auto option : options)
        list.emplace_back(option);
    return list;
}

} // namespace

std::optional<bool> ReactActivityCaptureSettingsWebView::flagValue(const Body& body, std::string_view key)
{
    if (const auto flag = boolValue(body, key))
        return flag;
    const auto number = numberValue(body, key);
    if (number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

void ReactActivityCaptureSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    if (type == "requestAvailableApps")
        return fire(onRequestAvailableApps);
    if (type == "requestStatus")
        return fire(onRequestStatus);
    if (type == "requestProcessingProgress")
        return fire(onRequestProcessingProgress, stringValue(body, "requestId"));
    const auto requestId = stringValue(body, "requestId");
    if (requestId && (handleValueIntent(type, *requestId, body) || handleTextIntent(type, *requestId, body) ||
                      handlePlainIntent(type, *requestId)))
        return;
    malformed(type);
}

bool ReactActivityCaptureSettingsWebView::handleValueIntent(const std::string& type, const std::string& requestId, const Body& body)
{
    const std::array<std::pair<std::string_view, std::pair<const char*, const Request<bool>*>>, 2> flags{{
        {"requestUpdateEnabled", {"enabled", &onRequestUpdateEnabled}},
        {"requestUpdateAutoCleanupEnabled", {"autoCleanupEnabled", &onRequestUpdateAutoCleanupEnabled}},
    }};
    for (const auto& [name, target] : flags)
        if (name == type)
            if (const auto flag = flagValue(body, target.first))
                return fire(*target.second, requestId, *flag), true;
    const std::array<std::pair<std::string_view, std::pair<const char*, const Request<std::int64_t>*>>, 4> integers{{
        {"requestUpdateFrequencySeconds", {"frequencySeconds", &onRequestUpdateFrequencySeconds}},
        {"requestUpdateProcessingMaxRecords", {"processingMaxRecords", &onRequestUpdateProcessingMaxRecords}},
        {"requestUpdateRetentionDays", {"retentionDays", &onRequestUpdateRetentionDays}},
        {"requestUpdateMaxStorageMb", {"maxStorageMb", &onRequestUpdateMaxStorageMb}},
    }};
    for (const auto& [name, target] : integers)
        if (name == type)
            if (const auto number = integerValue(body, target.first))
                return fire(*target.second, requestId, *number), true;
    const std::array<std::pair<std::string_view, std::pair<const char*, const Request<double>*>>, 2> reals{{
        {"requestUpdateIdleThresholdSeconds", {"idleThresholdSeconds", &onRequestUpdateIdleThresholdSeconds}},
        {"requestUpdatePostWakeGraceSeconds", {"postWakeGraceSeconds", &onRequestUpdatePostWakeGraceSeconds}},
    }};
    for (const auto& [name, target] : reals)
        if (name == type)
            if (const auto number = numberValue(body, target.first))
                return fire(*target.second, requestId, *number), true;
    if (type == "requestUpdateCleanupTime") {
        const auto hour = integerValue(body, "cleanupHour");
        const auto minute = integerValue(body, "cleanupMinute");
        if (hour && minute)
            return fire(onRequestUpdateCleanupTime, requestId, *hour, *minute), true;
    }
    return false;
}

bool ReactActivityCaptureSettingsWebView::handleTextIntent(const std::string& type, const std::string& requestId, const Body& body)
{
    const std::array<std::pair<std::string_view, std::pair<const char*, const Request<const std::string&>*>>, 6> texts{{
        {"requestAddExcludedBundleId", {"bundleId", &onRequestAddExcludedBundleId}},
        {"requestRemoveExcludedBundleId", {"bundleId", &onRequestRemoveExcludedBundleId}},
        {"requestSearchApps", {"query", &onRequestSearchApps}},
        {"requestUpdateProcessingModel", {"processingModel", &onRequestUpdateProcessingModel}},
        {"requestUpdateProcessingMode", {"processingMode", &onRequestUpdateProcessingMode}},
        {"requestUpdateScheduledProcessingTime", {"scheduledProcessingTime", &onRequestUpdateScheduledProcessingTime}},
    }};
    for (const auto& [name, target] : texts)
        if (name == type)
            if (const auto text = stringValue(body, target.first))
                return fire(*target.second, requestId, *text), true;
    return false;
}

bool ReactActivityCaptureSettingsWebView::handlePlainIntent(const std::string& type, const std::string& requestId)
{
    const std::array<std::pair<std::string_view, const Request<>*>, 5> requests{{
        {"requestTestCapture", &onRequestTestCapture},
        {"requestProcessBacklog", &onRequestProcessBacklog},
        {"requestCancelProcessing", &onRequestCancelProcessing},
        {"requestClearBacklog", &onRequestClearBacklog},
        {"requestClearAllCaptures", &onRequestClearAllCaptures},
    }};
    for (const auto& [name, callback] : requests)
        if (name == type)
            return fire(*callback, requestId), true;
    return false;
}

void ReactActivityCaptureSettingsWebView::sendInit(const ActivityCaptureSettingsViewModel& viewModel) const
{
    using Builder = ActivityCaptureSettingsPayloadBuilder;
    SettingsPaneBridge::sendInit({{"settings", Builder::makeSettingsPayload(viewModel)},
                                  {"status", Builder::makeStatusPayload(viewModel)},
                                  {"processingProgress", Builder::makeProcessingProgressPayload(viewModel)},
                                  {"availableModels", Builder::makeModelsPayload(viewModel)},
                                  {"availableApps", ActivityCaptureAppCatalogue::payload(ActivityCaptureAppCatalogue::availableApps())},
                                  {"excludedApps", Builder::makeExcludedAppsPayload(viewModel)},
                                  {"retentionDayOptions", integerOptions(ActivityCaptureSettingsViewModel::retentionDayOptions)},
                                  {"maxStorageOptions", integerOptions(ActivityCaptureSettingsViewModel::maxStorageOptions)},
                                  {"stats", Builder::makeStatsPayload(viewModel)}});
}

void ReactActivityCaptureSettingsWebView::sendSnapshot(const ActivityCaptureSettingsViewModel& viewModel) const
{
    using Builder = ActivityCaptureSettingsPayloadBuilder;
    SettingsPaneBridge::sendSnapshot({{"settings", Builder::makeSettingsPayload(viewModel)},
                                      {"availableModels", Builder::makeModelsPayload(viewModel)},
                                      {"excludedApps", Builder::makeExcludedAppsPayload(viewModel)},
                                      {"stats", Builder::makeStatsPayload(viewModel)}});
}

void ReactActivityCaptureSettingsWebView::sendStatus(const ActivityCaptureSettingsViewModel& viewModel) const
{
    sendEvent({{"type", "status"}, {"status", ActivityCaptureSettingsPayloadBuilder::makeStatusPayload(viewModel)}});
}

void ReactActivityCaptureSettingsWebView::sendProgress(const ActivityCaptureSettingsViewModel& viewModel,
                                                       const std::optional<std::string>& requestId) const
{
    Body event{{"type", "progress"},
               {"processingProgress", ActivityCaptureSettingsPayloadBuilder::makeProcessingProgressPayload(viewModel)}};
    if (requestId)
        event["requestId"] = *requestId;
    sendEvent(std::move(event));
}

void ReactActivityCaptureSettingsWebView::sendAvailableApps() const
{
    sendEvent({{"type", "availableApps"}, {"availableApps", ActivityCaptureAppCatalogue::payload(ActivityCaptureAppCatalogue::availableApps())}});
}

void ReactActivityCaptureSettingsWebView::sendAppSearchResults(const std::string& requestId, boost::json::array apps) const
{
    sendEvent({{"type", "searchAppsResults"}, {"requestId", requestId}, {"apps", std::move(apps)}});
}

} // namespace nuvlo
