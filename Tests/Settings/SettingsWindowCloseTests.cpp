// The settings window closed while a person's change is under way, by each close path, with the
// backend answering late, never or with a refusal, and the window reopened at once or after the
// answer: what the backend took is in force and shown, a refused change is in neither, and nothing
// of the closed page reaches the new one.
#include <algorithm>
#include <functional>
#include <mutex>

#include "ActivityCapture/ActivityCaptureTest.h"
#include "App/Wiring/ServiceWiring.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Settings/HotkeyManagement/HotkeySettingsPane.h"
#include "Settings/ProactiveSuggestions/AmbientSuggestionStatusItem.h"
#include "Settings/RacedPaneResources.h"
#include "Settings/RacedPaneRoutes.h"
#include "Settings/StoredPaneSettings.h"
#include "Settings/Transcription/MeetingDetectionStatusItem.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/DateDisplayPreferenceStore.h"
#include "Support/Installed.h"
#include "Support/StandInBackend/DefaultBehaviorSettings.h"
#include "Support/StandInBackend/DefaultHotkeySettings.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

// The status items the meeting-detection and proactive-suggestion changes refresh.
struct CountedStatusRefreshes final : MeetingDetectionStatusItem, AmbientSuggestionStatusItem {
    boost::asio::awaitable<void> refreshMeetingDetectionState() override
    {
        ++meetingDetection;
        co_return;
    }
    boost::asio::awaitable<void> refreshAmbientSuggestionState() override
    {
        ++suggestions;
        co_return;
    }
    int meetingDetection = 0;
    int suggestions = 0;
};

enum class BackendAnswer { late, never, refused };
enum class ClosePath { closeButton, commandW, quit };
enum class Reopened { atOnce, afterTheAnswer };

// One change of a pane: its message, where the backend keeps it, where the reopened page shows it,
// and what is in force (read from the client itself).
struct ClosedPaneChange {
    const char* name;
    std::string_view bridge;
    std::string_view page;
    boost::json::object change;
    std::string resource;
    const char* storedAt;
    const char* shownAt;
    boost::json::value changed;
};

class SettingsWindowClose : public ActivityCaptureTest,
                            public ::testing::WithParamInterface<std::tuple<int, BackendAnswer, ClosePath, Reopened>> {
protected:
    SettingsWindowClose()
    {
        cachedAppearance.preferredFont = "Arial";
        backend->seedSettings("/settings/hotkeys", defaultHotkeySettings());
        backend->seedSettings("/settings/behavior", defaultBehaviorSettings());
        backend->seedSettings("/settings/general", R"({"has_completed_onboarding":true,"date_display_style":"relative"})");
        backend->seedSettings("/settings/meeting-detection", listedDetection);
        backend->seedSettings("/settings/ambient-suggestions", listedSuggestions);
        backend->seedSettings("/settings/transcription", json::encodeJSON(TranscriptionSettings{}));
        backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true})")});
        Installed<MeetingDetectionStatusItem>::install(refreshes);
        Installed<AmbientSuggestionStatusItem>::install(refreshes);
        racedroutes::serveContacts(*backend);
        backend->handle("GET", racedroutes::contactsStatus,
                        [this](const RecordedRequest&) { return racedroutes::contactsStatusAnswer(*backend); });
        hotkeys = HotkeyService::make(client(), nullptr);
        recording = std::make_unique<HotkeyRecordingCapture>([this]() -> HotkeyService& { return *hotkeys; });
        shell().pane<HotkeySettingsPane>().hotkeyServiceOverride = hotkeys;
        shell().pane<HotkeySettingsPane>().hotkeyRecordingOverride = recording.get();
        hotkeys->isEnabled.set(true);
        run(hotkeys->refreshHotkeys()).value();
        shell().show();
        drive();
    }
    ~SettingsWindowClose() override
    {
        drive();
        shell().pane<HotkeySettingsPane>().hotkeyRecordingOverride = nullptr;
        Installed<MeetingDetectionStatusItem>::install(nullptr);
        Installed<AmbientSuggestionStatusItem>::install(nullptr);
        ServiceWiring::remove();
    }

    static const std::vector<ClosedPaneChange>& changes()
    {
        static const std::vector<ClosedPaneChange> rows = [] {
            AppearanceSettings arial;
            arial.preferredFont = "Arial";
            auto draft = ReactAppearanceSettingsDraftPayload::pageSettings(arial);
            draft["preferredFont"] = "Menlo";
            return std::vector<ClosedPaneChange>{
                {"appearance", "nuvloAppearanceSettingsBridge", "nuvloAppearanceSettings", {{"type", "saveDraft"}, {"draft", draft}},
                 "/settings/appearance", "/preferred_font", "/settings/preferredFont", "Menlo"},
                {"hot key", "nuvloHotkeySettingsBridge", "nuvloHotkeySettings",
                 {{"type", "saveBinding"}, {"id", "agent_task"}, {"binding", {{"key", "K"}, {"enabled", true}, {"modifiers", {"command", "shift"}}}}},
                 "/settings/hotkeys", "/agent_task/key", "/rows/3/binding/key", "K"},
                {"monitoring at start-up", "nuvloHotkeySettingsBridge", "nuvloHotkeySettings",
                 {{"type", "toggleEnableMonitoring"}, {"enabled", true}}, "/settings/behavior", "/enable_monitoring_at_startup",
                 "/enableMonitoringAtStartup", true},
                {"date style", "nuvloDateTimeSettingsBridge", "nuvloDateTimeSettings",
                 {{"type", "updateDateDisplayStyle"}, {"dateDisplayStyle", "absolute"}}, "/settings/general", "/date_display_style",
                 "/dateDisplayStyle", "absolute"},
                {"meeting detection", "nuvloMeetingDetectionSettingsBridge", "nuvloMeetingDetectionSettings",
                 {{"type", "requestUpdateEnabled"}, {"enabled", false}}, "/settings/meeting-detection", "/enabled",
                 "/settings/enabled", false},
                {"activity capture", "nuvloActivityCaptureSettingsBridge", "nuvloActivityCaptureSettings",
                 {{"type", "requestUpdateEnabled"}, {"enabled", false}}, std::string(activitySettingsPath), "/enabled",
                 "/settings/enabled", false},
                {"proactive suggestions", "nuvloProactiveSuggestionsSettingsBridge", "nuvloProactiveSuggestionsSettings",
                 {{"type", "requestUpdateEnabled"}, {"enabled", false}}, "/settings/ambient-suggestions", "/enabled",
                 "/settings/enabled", false},
                {"home capture switch", "nuvloHomeSettingsBridge", "nuvloHomeSettings",
                 {{"type", "updateToggle"}, {"field", "activityCaptureEnabled"}, {"value", false}}, std::string(activitySettingsPath),
                 "/enabled", "/fields/activityCaptureEnabled", false},
                {"contacts", "nuvloMacContactsSettingsBridge", "nuvloMacContactsSettings", {{"type", "updateEnabled"}, {"enabled", true}},
                 "/settings/behavior", "/allow_mac_contacts_for_generation", "/fields/preferenceEnabled", true},
                {"meeting detection at start-up", "nuvloTranscriptionSettingsBridge", "nuvloTranscriptionSettings",
                 {{"type", "requestUpdateMeetingDetectionStartup"}, {"enabled", true}}, "/settings/meeting-detection",
                 "/start_at_startup", "/settings/startMeetingDetectionAtStartup", true},
            };
        }();
        return rows;
    }

    // What the client has in force of the row's value: its caches, what it applied, its status item.
    boost::json::value inForce(const ClosedPaneChange& row)
    {
        const std::string name = row.name;
        auto& caches = client().settingsCaches();
        if (name == "appearance")
            return {caches.cachedAppearanceSettings.get().value_or(AppearanceSettings{}).preferredFont,
                    AestheticSystem::user().preferredFont};
        if (name == "hot key") {
            const auto bound = hotkeys->hotkeyBindings.find("agentTask");
            return bound == hotkeys->hotkeyBindings.end() ? boost::json::value() : boost::json::value(bound->second.key);
        }
        if (name == "monitoring at start-up")
            return caches.cachedBehaviorSettings.get().value_or(BehaviorSettings{}).enableMonitoringAtStartup;
        if (name == "date style")
            return {DateDisplayPreferenceStore::shared().style().get() == DateDisplayStyle::absolute ? "absolute" : "relative",
                    caches.cachedGeneralSettings.get().value_or(GeneralSettings{}).dateDisplayStyle};
        if (name == "meeting detection" || name == "meeting detection at start-up")
            return refreshes->meetingDetection;
        if (name == "contacts")
            return caches.cachedBehaviorSettings.get().value_or(BehaviorSettings{}).allowMacContactsForGeneration;
        if (name == "activity capture" || name == "home capture switch") {
            boost::json::array told;
            for (const bool enabled : statusItem->told)
                told.emplace_back(enabled);
            return told;
        }
        return refreshes->suggestions;
    }

    // The row's value in force once its change is: read through what the change would put there.
    static boost::json::value inForceWhenChanged(const ClosedPaneChange& row)
    {
        const std::string name = row.name;
        if (name == "appearance")
            return {"Menlo", "Menlo"};
        if (name == "date style")
            return {"absolute", "absolute"};
        if (name == "meeting detection" || name == "meeting detection at start-up" || name == "proactive suggestions")
            return 1;
        if (name == "activity capture" || name == "home capture switch")
            return boost::json::array{false};
        return row.changed;
    }

    // The change's write as the backend answers it: late (held when it arrives, answered 1 s later),
    // never (nothing held, nothing answered) or refused.
    void answerTheWrite(const ClosedPaneChange& row, BackendAnswer answer)
    {
        const auto path = row.resource;
        backend->handle("PUT", path, [this, path, answer](const RecordedRequest& request) {
            if (answer == BackendAnswer::never)
                return ScriptedAnswer::hanging();
            if (answer == BackendAnswer::refused)
                return ScriptedAnswer::json(500, R"({"detail":"refused"})");
            auto held = json::parse(*backend->settings(path)).as_object();
            const auto written = json::parse(request.body);
            for (const auto& [key, value] : written.as_object())
                held[key] = value;
            backend->seedSettings(path, json::write(held));
            return ScriptedAnswer::json(200, json::write(boost::json::object{
                                                 {"status", "success"}, {"updated_settings", held}, {"message", "Settings updated"}}))
                .after(1s);
        });
    }

    void close(ClosePath path)
    {
        const auto window = shell().window();
        switch (path) {
        case ClosePath::closeButton:
            window->performClose();
            break;
        case ClosePath::commandW: {
            const platform::KeyEvent commandW{platform::KeyEventType::keyDown, 13, platform::KeyModifiers::command, "w", "w",
                                              window->windowNumber()};
            if (const auto passed = platform->keyEvents->send(commandW, platform::headless::KeyEventTarget::thisApplication))
                dynamic_cast<platform::headless::HeadlessWindow&>(*window).performKeyEquivalent(*passed);
            break;
        }
        case ClosePath::quit:
            PageWindowHost::closeAll();
            break;
        }
        ASSERT_TRUE(window->isClosed());
    }

    // The page's events, also from a pane that calls its page without first checking it is there.
    std::vector<boost::json::object> pageEvents(std::string_view page)
    {
        auto events = takeEvents(page);
        for (auto& call : takeCalls("window." + std::string(page) + ".onEvent(event)"))
            events.push_back(std::move(call.second.at("event").as_object()));
        return events;
    }

    boost::json::value stored(const ClosedPaneChange& row) const
    {
        return json::parse(*backend->settings(row.resource)).at_pointer(row.storedAt);
    }

    // The page's events, and the value its last init or snapshot shows.
    boost::json::value lastShown(const ClosedPaneChange& row, const std::vector<boost::json::object>& events)
    {
        boost::json::value shown;
        for (const auto& event : events) {
            if (event.at("type") != "init" && event.at("type") != "snapshot")
                continue;
            const auto read = json::parse(json::write(event));
            boost::system::error_code absent;
            if (const auto* value = read.find_pointer(row.shownAt, absent))
                shown = *value;
        }
        return shown;
    }

    std::shared_ptr<CountedStatusRefreshes> refreshes = std::make_shared<CountedStatusRefreshes>();
    std::shared_ptr<HotkeyService> hotkeys;
    std::unique_ptr<HotkeyRecordingCapture> recording;
};

TEST_P(SettingsWindowClose, WhatTheBackendTookIsInForceAndShownAndNothingOfTheClosedPageReachesTheNewOne)
{
    const auto [index, answer, path, reopened] = GetParam();
    const auto& row = changes()[std::size_t(index)];
    const auto storedBefore = stored(row);
    answerTheWrite(row, answer);
    ready(row.bridge);
    drive();
    pageEvents(row.page);
    // The appearance in force is the saved one once the page's preview ends with it.
    const auto before = std::string(row.name) == "appearance" ? boost::json::value{"Arial", "Arial"} : inForce(row);

    auto change = row.change;
    change["requestId"] = "old-save";
    post(row.bridge, change);
    drive();
    const auto firstPage = webView();
    std::weak_ptr<platform::WebView> closedPage = firstPage;
    close(path);
    // What the close itself sends the page (a preview put back) reaches it before it goes.
    const auto sentBeforeTheClose = firstPage->pendingEvaluations().size();
    const auto reopen = [&] {
        shell().show();
        ready(row.bridge);
        drive();
    };
    if (reopened == Reopened::atOnce)
        reopen();
    std::vector<boost::json::object> events = reopened == Reopened::atOnce ? pageEvents(row.page) : std::vector<boost::json::object>{};
    // Past the write's own time-out: a write never answered has ended.
    env.fastForwardBy(61s);
    drive();
    if (reopened == Reopened::afterTheAnswer)
        reopen();
    for (auto& event : pageEvents(row.page))
        events.push_back(std::move(event));

    const bool took = answer == BackendAnswer::late;
    EXPECT_EQ(stored(row), took ? row.changed : storedBefore);
    EXPECT_EQ(inForce(row), took ? inForceWhenChanged(row) : before);
    EXPECT_EQ(lastShown(row, events), stored(row)) << "the reopened page shows what the backend holds";
    for (const auto& event : events)
        EXPECT_FALSE(event.contains("requestId") && event.at("requestId") == "old-save") << json::write(event);
    const auto reachedTheClosedPage = firstPage->pendingEvaluations();
    for (std::size_t i = sentBeforeTheClose; i < reachedTheClosedPage.size(); ++i) {
        const auto& arguments = reachedTheClosedPage[i].arguments;
        const bool themePush = arguments.contains("event") && arguments.at("event").at("type") == "themeChanged";
        EXPECT_TRUE(themePush) << "reached the closed page: " << json::write(arguments);
    }
}

// Work the settings window started for itself, under way when it closes by each path: 30 s later
// none of it runs, and neither the closed page nor its window is kept.
class SettingsWindowWork : public SettingsShellTest {
protected:
    SettingsWindowWork()
    {
        racedroutes::serveConnections(*backend);
        backend->script("POST", "/settings/connections/github/start_device_flow",
                        {ScriptedAnswer::json(200, R"({"device_code":"dev-code","user_code":"AB-12",
                            "verification_uri":"https://github.example/device","expires_in":900,"interval":5,
                            "requested_scopes":["repo"]})")});
        backend->handle("POST", "/settings/connections/github/poll_device_flow",
                        [](const RecordedRequest&) { return ScriptedAnswer::json(200, R"({"status":"pending"})"); });
        serveModelsPane(*backend);
        // A download's start answers after the close.
        backend->handle("POST", "/models/download", [](const RecordedRequest&) {
            return ScriptedAnswer::json(200, R"({"success":true,"message":"started"})").after(10s);
        });
        backend->handle("GET", "/models/predefined/{type}/{variant}/download/progress", [](const RecordedRequest&) {
            return ScriptedAnswer::json(200, R"({"status":"downloading","progress":10})");
        });
        shell().show();
        ready("nuvloConnectionsSettingsBridge");
        drive();
    }

    std::size_t requestsTo(const std::string& path) const
    {
        std::size_t count = 0;
        for (const auto& request : backend->requests())
            count += request.path == path || (path == "progress" && request.path.ends_with("/download/progress"));
        return count;
    }
};

TEST_F(SettingsWindowWork, NothingTheClosedWindowStartedRunsLaterNorKeepsItsPage)
{
    const std::vector<std::pair<std::string, boost::json::object>> works{
        {"GitHub sign-in", {{"type", "requestStartGitHubDeviceFlow"}, {"requestId", "w1"}, {"serverUrl", "https://gh.example/mcp"},
                            {"friendlyName", "GitHub"}}},
        {"removal sheet", {{"type", "requestDeleteConnection"}, {"requestId", "w2"}, {"connectionId", "c1"}}},
        {"model download", {{"type", "requestDownloadModel"}, {"requestId", "w3"}, {"modelId", "llm-small"}}},
    };
    const std::vector<std::pair<std::string, std::function<void()>>> paths{
        {"close button", [this] { shell().window()->performClose(); }},
        {"Command-W",
         [this] {
             platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                   .charactersIgnoringModifiers = "w",
                                                   .windowNumber = shell().window()->windowNumber()});
         }},
        {"quit", [] { PageWindowHost::closeAll(); }},
    };
    for (const auto& [work, message] : works) {
        for (const auto& [path, close] : paths) {
            SCOPED_TRACE(work + ", " + path);
            const auto downloads = requestsTo("/models/download");
            shell().show();
            ready("nuvloConnectionsSettingsBridge");
            ready("nuvloModelsSettingsBridge");
            drive();
            post(work == "model download" ? "nuvloModelsSettingsBridge" : "nuvloConnectionsSettingsBridge", message);
            drive();
            env.fastForwardBy(6s);
            drive();
            if (work == "model download") {
                ASSERT_EQ(requestsTo("/models/download"), downloads + 1);
            }
            std::weak_ptr<platform::WebView> page = webView();
            std::weak_ptr<platform::Window> window = shell().window();
            close();
            ASSERT_FALSE(shell().window());
            const auto polls = requestsTo("/settings/connections/github/poll_device_flow");
            const auto removals = requestsTo("/settings/connections/c1");
            const auto progressReads = requestsTo("progress");
            env.fastForwardBy(30s);
            drive();
            EXPECT_EQ(requestsTo("progress"), progressReads) << "no download progress polled after the close";
            EXPECT_EQ(requestsTo("/settings/connections/github/poll_device_flow"), polls) << "no poll after the close";
            EXPECT_EQ(requestsTo("/settings/connections/c1"), removals);
            EXPECT_TRUE(page.expired());
            EXPECT_TRUE(window.expired());
        }
    }
}

std::string closeCaseName(const ::testing::TestParamInfo<std::tuple<int, BackendAnswer, ClosePath, Reopened>>& info)
{
    const auto [index, answer, path, reopened] = info.param;
    std::string name = std::vector<std::string>{"Appearance", "Hotkey", "Monitoring", "DateStyle", "MeetingDetection",
                                                "ActivityCapture", "ProactiveSuggestions", "HomeCaptureSwitch", "Contacts",
                                                "MeetingDetectionAtStartup"}[std::size_t(index)];
    name += std::vector<std::string>{"Late", "Never", "Refused"}[std::size_t(answer)];
    name += std::vector<std::string>{"CloseButton", "CommandW", "Quit"}[std::size_t(path)];
    name += reopened == Reopened::atOnce ? "ReopenedAtOnce" : "ReopenedAfter";
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryPaneAnswerAndClosePath, SettingsWindowClose,
                         ::testing::Combine(::testing::Range(0, 10),
                                            ::testing::Values(BackendAnswer::late, BackendAnswer::never, BackendAnswer::refused),
                                            ::testing::Values(ClosePath::closeButton, ClosePath::commandW, ClosePath::quit),
                                            ::testing::Values(Reopened::atOnce, Reopened::afterTheAnswer)),
                         closeCaseName);

} // namespace
} // namespace nuvlo::testing
