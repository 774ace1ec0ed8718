#include "Settings/ActivityCapture/HomeSettingsPane.h"

#include <algorithm>
#include <exception>
#include <functional>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/MeetingDetection/MeetingDetectionAPI.h"
#include "Services/Permissions/SetupPermissionsStatusEvaluator.h"
#include "Services/ProactiveSuggestions/AmbientSuggestionsAPI.h"
#include "Services/Settings/ActivityCaptureSettingsAPI.h"
#include "Services/Settings/BehaviorSettingsAPI.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/Settings/TranscriptionModelSettingsAPI.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"
#include "Settings/ActivityCapture/HomeSettingsApplication.h"
#include "Settings/ActivityCapture/HomeSettingsPayloadBuilder.h"
#include "Settings/ActivityCapture/ReactHomeSettingsWebView.h"
#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"
#include "Settings/Onboarding/SetupAssistantPendingStateModel.h"
#include "Settings/ProactiveSuggestions/AmbientSuggestionSettingsViewModel.h"
#include "Settings/ReasoningMemory/ReasoningSettingsViewModel.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/Installed.h"

namespace nuvlo {

namespace {

using Toggle = ReactHomeQuickToggleField;

bool homeStatusPasses(const std::optional<std::string>& statusMessage)
{
    return !statusMessage || statusMessage->find("Error") == std::string::npos;
}

const char* homeToggleFailure(Toggle field)
{
    switch (field) {
    case Toggle::enableMonitoringAtStartup:
    case Toggle::enableVoiceListenerAtStartup:
        return "Failed to update startup behavior.";
    case Toggle::startActivityCaptureAtLaunch:
        return "Failed to update Activity Capture startup preference.";
    case Toggle::startMeetingDetectionAtLaunch:
        return "Failed to update Meeting/Call Detection startup preference.";
    case Toggle::activityCaptureEnabled:
        return "Failed to update Activity Capture.";
    case Toggle::meetingDetectionEnabled:
        return "Failed to update Meeting/Call Detection.";
    case Toggle::proactiveSuggestionsEnabled:
        return "Failed to update Proactive Suggestions.";
    }
    return "";
}

std::int64_t grantedPermissionCount(const SetupPermissionsStatusSnapshot& status)
{
    std::int64_t count = 0;
    for (const auto* value : {&status.microphone, &status.accessibility, &status.inputMonitoring, &status.screenRecording,
                              &status.appleEvents})
        count += *value == "granted" ? 1 : 0;
    return count;
}

boost::asio::awaitable<BehaviorSettings> fetchHomeBehaviorSettings(APIClient& client)
{
    const auto body = co_await client.get("/settings/behavior", true);
    co_return json::decodeJSON<BehaviorSettingsResponse>(body, json::KeyDecodingStrategy::convertFromSnakeCase).settings;
}

// The answer of `read`, or none when it fails.
template <class Read>
auto homeRead(Read read) -> boost::asio::awaitable<std::optional<typename decltype(read())::value_type>>
{
    try {
        auto reading = read();
        co_return co_await std::move(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// A view model's enabled switch: reloaded first; a reload that ended in an error sends nothing.
template <class Model, class Update>
boost::asio::awaitable<bool> applyHomeViewModelSwitch(std::shared_ptr<Model> model, Update update)
{
    co_await model->load();
    if (!homeStatusPasses(model->statusMessage))
        co_return false;
    model->statusMessage.reset();
    auto updating = update(*model);
    co_await std::move(updating);
    co_return homeStatusPasses(model->statusMessage);
}

} // namespace

HomeSettingsPane::HomeSettingsPane(SettingsPaneHost& host, std::shared_ptr<ReasoningSettingsViewModel> reasoningDefaults, std::shared_ptr<ActivityCaptureSettingsViewModel> activityCapture, std::shared_ptr<MeetingDetectionSettingsViewModel> meetingDetection, std::shared_ptr<AmbientSuggestionSettingsViewModel> proactiveSuggestions)
    : SettingsPaneOf(host)
    , reasoningDefaultsViewModel(std::move(reasoningDefaults))
    , activityCaptureViewModel(std::move(activityCapture))
    , meetingDetectionViewModel(std::move(meetingDetection))
    , proactiveSuggestionsViewModel(std::move(proactiveSuggestions))
    , homeSetupAssistantPendingStateModel(std::make_shared<SetupAssistantPendingStateModel>())
{
}

void HomeSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    homeWebView = SettingsPaneBridge::make<ReactHomeSettingsWebView>(webView);
    const auto& bridge = homeWebView;
    using Self = HomeSettingsPane;
    bridge->onReady = weakly([](Self& self) { self.startTask("home load", self.loadHomeSettingsAndSendInit()); });
    bridge->onUpdateToggle = weakly([](Self& self, const std::string& requestId, Toggle field, bool value) {
        self.startChange("home toggle", self.performHomeToggleUpdate(requestId, field, value));
    });
    bridge->onUpdateSelectedModel = weakly([](Self& self, const std::string& requestId, const std::string& modelId) {
        self.startTask("home reasoning model", self.performHomeSelectedModelUpdate(requestId, modelId));
    });
    bridge->onUpdateSelectedTranscriptionModel =
        weakly([](Self& self, const std::string& requestId, const std::string& modelId) {
            self.startChange("home transcription model", self.performHomeSelectedTranscriptionModelUpdate(requestId, modelId));
        });
    bridge->onOpenSetupAssistant = weakly([](Self& self, const std::string& requestId) {
        if (!self.homeWebView)
            return;
        const bool opened = Installed<HomeSettingsApplication>::get()->openSetupAssistant();
        self.homeWebView->sendIntentResult(requestId, opened ? "success" : "error",
                                           opened ? std::nullopt : std::optional<std::string>("Unable to open the Setup Assistant."));
    });
    bridge->onOpenPowerUserGuide = weakly([](Self& self, const std::string& requestId) {
        if (!self.homeWebView)
            return;
        const bool opened = Installed<HomeSettingsApplication>::get()->openPowerUserGuide();
        self.homeWebView->sendIntentResult(requestId, opened ? "success" : "error",
                                           opened ? std::nullopt
                                                  : std::optional<std::string>("Unable to open the Capabilities Guide."));
    });
    bridge->onReportProblem = weakly([](Self& self, const std::string& requestId) {
        if (self.homeWebView)
            self.startTask("home problem report", self.performHomeReportProblem(requestId));
    });
    bridge->onMalformedIntent = [](const std::string&) {};
}

void HomeSettingsPane::detach()
{
    detachBridge(homeWebView);
}

boost::asio::awaitable<void> HomeSettingsPane::loadHomeSettingsAndSendInit()
{
    const auto fields = co_await buildCurrentHomeSettingsFields();
    if (fields)
        homeWebView->sendInit({{"fields", HomeSettingsPayloadBuilder::makeFieldsPayload(*fields)}});
}

boost::asio::awaitable<std::optional<HomeSettingsFields>> HomeSettingsPane::buildCurrentHomeSettingsFields()
{
    const auto generation = ++homeLoadGeneration;
    auto fields = co_await buildHomeSettingsFields();
    if (generation != homeLoadGeneration || !homeWebView)
        co_return std::nullopt;
    co_return fields;
}

boost::asio::awaitable<HomeSettingsFields> HomeSettingsPane::buildHomeSettingsFields()
{
    HomeSettingsFields fields;
    fields.permissionsGrantedCount = grantedPermissionCount(SetupPermissionsStatusEvaluator::currentStatus());
    const auto pending = homeSetupAssistantPendingStateModel;
    const auto reasoning = reasoningDefaultsViewModel;
    auto* api = &client_;
    // The seven reads are in flight together; none of them fails.
    using namespace boost::asio::experimental::awaitable_operators;
    auto pendingRead = pending->loadFromBackend(*api);
    auto behaviorRead = homeRead([api] { return fetchHomeBehaviorSettings(*api); });
    auto captureRead = homeRead([api] { return getActivityCaptureSettings(*api); });
    auto meetingRead = homeRead([api] {
        std::function<boost::asio::awaitable<MeetingDetectionSettingsData>()> read = [api] {
            return getMeetingDetectionSettings(*api);
        };
        return api->settingsCaches().orders.of(meetingDetectionSettingsPath).load(std::move(read));
    });
    auto suggestionsRead = homeRead([api] { return getAmbientSuggestionSettings(*api); });
    auto reasoningRead = reasoning->loadReasoningModels();
    auto transcriptionRead = TranscriptionModelOption::loadAll(*api);
    // The two without an answer go first: this Boost mishandles a tuple of answers joined to one without.
    auto all = std::move(pendingRead) && std::move(reasoningRead) && std::move(behaviorRead) && std::move(captureRead) &&
               std::move(meetingRead) && std::move(suggestionsRead) && std::move(transcriptionRead);
    auto [behavior, capture, meeting, suggestions, transcription] = co_await std::move(all);

    if (behavior) {
        fields.backgroundBehaviorAvailable = true;
        fields.enableMonitoringAtStartup = behavior->enableMonitoringAtStartup;
        fields.enableVoiceListenerAtStartup = behavior->enableVoiceListenerAtStartup;
    }
    fields.setupAssistantPending = pending->pendingSetupAssistant.get();
    fields.setupAssistantCompleted = pending->setupCompleted.get() && !pending->pendingSetupAssistant.get();
    fields.setupAssistantStateAvailable = !pending->lastLoadError.get().has_value();
    if (capture) {
        fields.activityCaptureAvailable = true;
        fields.activityCaptureEnabled = capture->activityCaptureEnabled;
        fields.startActivityCaptureAtLaunch = capture->startAtStartup;
    }
    if (meeting) {
        fields.meetingDetectionAvailable = true;
        fields.meetingDetectionEnabled = meeting->enabled;
        fields.startMeetingDetectionAtLaunch = meeting->startAtStartup;
    }
    if (suggestions) {
        fields.proactiveSuggestionsAvailable = true;
        fields.proactiveSuggestionsEnabled = suggestions->enabled;
    }
    fields.localModels = reasoning->localModels;
    fields.apiModels = reasoning->apiModels;
    fields.customModels = reasoning->customModels;
    fields.selectedModelId = reasoning->selectedModelId;
    fields.useApiModels = reasoning->useApiModels;
    fields.reasoningModelsAvailable = !reasoning->error.has_value();
    fields.localTranscriptionModels = std::move(transcription.localModels);
    fields.apiTranscriptionModels = std::move(transcription.apiModels);
    fields.selectedTranscriptionModelId = std::move(transcription.currentModelId);
    co_return fields;
}

boost::asio::awaitable<void> HomeSettingsPane::answerHomeUpdate(std::shared_ptr<ReactHomeSettingsWebView> bridge,
                                                                std::string requestId, bool succeeded, std::string failure)
{
    // A page gone meanwhile needs no snapshot; the next one reads its own.
    if (!bridge->webView())
        co_return;
    const auto fields = co_await buildCurrentHomeSettingsFields();
    if (!fields)
        co_return;
    bridge->sendSnapshot({{"fields", HomeSettingsPayloadBuilder::makeFieldsPayload(*fields)}});
    if (succeeded)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", failure);
}

boost::asio::awaitable<void> HomeSettingsPane::performHomeToggleUpdate(std::string requestId, Toggle field,
                                                                                   bool value)
{
    const auto bridge = homeWebView;
    if (!bridge)
        co_return;
    const bool applied = co_await applyHomeToggle(field, value);
    auto answering = answerHomeUpdate(bridge, std::move(requestId), applied, homeToggleFailure(field));
    co_await std::move(answering);
}

boost::asio::awaitable<bool> HomeSettingsPane::applyHomeToggle(Toggle field, bool value)
{
    auto* api = &client_;
    switch (field) {
    case Toggle::enableMonitoringAtStartup:
    case Toggle::enableVoiceListenerAtStartup: {
        auto putting = putHomeBehaviorFlag(field == Toggle::enableMonitoringAtStartup ? "enable_monitoring_at_startup"
                                                                                       : "enable_voice_listener_at_startup",
                                           value);
        co_return co_await std::move(putting);
    }
    case Toggle::startActivityCaptureAtLaunch: {
        auto storing = homeRead([api, value] { return updateActivityCaptureStartAtStartup(*api, value); });
        const auto stored = co_await std::move(storing);
        co_return stored.has_value();
    }
    case Toggle::startMeetingDetectionAtLaunch: {
        MeetingDetectionSettingsUpdate change;
        change.startAtStartup = value;
        if (value)
            change.enabled = true;
        const auto underWay = client_.settingsCaches().orders.of(meetingDetectionSettingsPath).beginChange();
        auto storing = homeRead([api, change] { return updateMeetingDetectionSettings(*api, change); });
        const auto stored = co_await std::move(storing);
        co_return stored.has_value();
    }
    case Toggle::activityCaptureEnabled: {
        const auto model = activityCaptureViewModel;
        co_await model->loadActivityCaptureSettings();
        model->statusMessage.reset();
        co_await model->updateAutomaticCaptureEnabled(value);
        co_return homeStatusPasses(model->statusMessage);
    }
    case Toggle::meetingDetectionEnabled: {
        auto switching = applyHomeViewModelSwitch(
            meetingDetectionViewModel, [value](MeetingDetectionSettingsViewModel& m) { return m.updateEnabled(value); });
        co_return co_await std::move(switching);
    }
    case Toggle::proactiveSuggestionsEnabled: {
        auto switching = applyHomeViewModelSwitch(proactiveSuggestionsViewModel, [value](AmbientSuggestionSettingsViewModel& m) {
            return m.updateAmbientSuggestionsEnabled(value);
        });
        co_return co_await std::move(switching);
    }
    }
    co_return false;
}

boost::asio::awaitable<bool> HomeSettingsPane::putHomeBehaviorFlag(std::string key, bool value)
{
    auto* api = &client_;
    auto storing = homeRead([api, key, value] { return updateBehaviorFlag(*api, key, value); });
    const auto stored = co_await std::move(storing);
    co_return stored.has_value();
}

bool HomeSettingsPane::isListedHomeReasoningModel(const std::string& modelId) const
{
    const auto listed = [&modelId](const std::vector<ReasoningModelInfo>& models) {
        return std::any_of(models.begin(), models.end(), [&modelId](const auto& model) { return model.id == modelId; });
    };
    const auto& model = *reasoningDefaultsViewModel;
    return listed(model.localModels) || (model.useApiModels && (listed(model.apiModels) || listed(model.customModels)));
}

boost::asio::awaitable<void> HomeSettingsPane::performHomeSelectedModelUpdate(std::string requestId,
                                                                                          std::string modelId)
{
    const auto bridge = homeWebView;
    if (!bridge)
        co_return;
    if (!isListedHomeReasoningModel(modelId)) {
        bridge->sendIntentResult(requestId, "error", std::string("That reasoning model is no longer available."));
        co_return;
    }
    const auto model = reasoningDefaultsViewModel;
    auto updating = model->updateSelectedModel(modelId);
    co_await std::move(updating);
    auto answering = answerHomeUpdate(bridge, std::move(requestId), model->selectedModelId == modelId,
                                      "Failed to update the default reasoning model.");
    co_await std::move(answering);
}

boost::asio::awaitable<void> HomeSettingsPane::performHomeSelectedTranscriptionModelUpdate(std::string requestId,
                                                                                                       std::string modelId)
{
    const auto bridge = homeWebView;
    if (!bridge)
        co_return;
    auto& client = client_;
    const auto options = co_await TranscriptionModelOption::loadAll(client);
    const auto listed = [&modelId](const std::vector<TranscriptionModelOption>& models) {
        return std::any_of(models.begin(), models.end(), [&modelId](const auto& model) { return model.id == modelId; });
    };
    if (!listed(options.apiModels) && !listed(options.localModels)) {
        bridge->sendIntentResult(requestId, "error", std::string("That transcription model is no longer available."));
        co_return;
    }
    std::optional<std::string> failure;
    try {
        auto swapping = swapTranscriptionModel(client, modelId);
        co_await std::move(swapping);
    } catch (const std::exception& e) {
        failure = std::string("Failed to activate the transcription model: ") + e.what();
    }
    if (failure) {
        bridge->sendIntentResult(requestId, "error", failure);
        co_return;
    }
    auto answering = answerHomeUpdate(bridge, std::move(requestId), true, "");
    co_await std::move(answering);
}

boost::asio::awaitable<void> HomeSettingsPane::performHomeReportProblem(std::string requestId)
{
    const auto application = Installed<HomeSettingsApplication>::get();
    co_await application->reportProblem(client_);
    if (homeWebView)
        homeWebView->sendIntentResult(requestId, "success");
}

} // namespace nuvlo
