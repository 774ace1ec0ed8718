// The meeting-detection pane played as its page against the stand-in's stored record: the ready
// handshake, each update answered with a snapshot and the model's text, restoring after a
// refusal, the status item refreshed after a change, and malformed intents left unanswered.
#include <boost/json/serialize.hpp>

#include "../SettingsShellTest.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/Wiring/ServiceWiring.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/KeyEvents.h"
#include "Platform/Window.h"
#include "Settings/Meetings/MeetingDetectionSettingsPane.h"
#include "Settings/Meetings/MeetingDetectionSettingsViewModel.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view detectionBridge = "nuvloMeetingDetectionSettingsBridge";
constexpr std::string_view detectionPage = "nuvloMeetingDetectionSettings";
constexpr std::string_view detectionPath = "/settings/meeting-detection";

constexpr const char* storedDetection = R"({"enabled":true,"start_at_startup":true,"mode":"prompt","poll_seconds":10,
    "excluded_bundle_ids":["com.example.talk.Helper","com.example.talk","com.other"],"excluded_app_names":["Zoomish"," Chat "],
    "cooldown_minutes":10,"use_calendar_enrichment":false,"require_calendar_match":false,"auto_end":false,
    "inactivity_timeout_minutes":2})";

boost::json::object detectionObject(std::string_view text) { return json::parse(text).as_object(); }

// The backend's answer to a read of `settings`, given 5 s late.
ScriptedAnswer lateRead(const std::string& settings)
{
    auto answer = ScriptedAnswer::json(200, R"({"status":"success","settings":)" + settings + "}");
    answer.delay = 5s;
    return answer;
}

// The events as the page reads them: through their JSON text.
std::vector<boost::json::object> asRead(std::vector<boost::json::object> events)
{
    for (auto& event : events)
        event = json::parse(json::write(event)).as_object();
    return events;
}

class MeetingDetectionPane : public SettingsShellTest {
protected:
    MeetingDetectionPane()
    {
        backend->seedSettings(std::string(detectionPath), storedDetection);
        backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true})")});
        shell().show();
        drive();
    }

    ~MeetingDetectionPane() override
    {
        ServiceWiring::remove();
        platform->application->setDelegate(nullptr);
    }

    std::vector<boost::json::object> request(boost::json::object body)
    {
        body["requestId"] = "r1";
        post(detectionBridge, std::move(body));
        drive();
        return asRead(takeEvents(detectionPage));
    }

    std::vector<boost::json::object> load()
    {
        ready(detectionBridge);
        drive();
        return asRead(takeEvents(detectionPage));
    }

    std::vector<boost::json::object> puts() const
    {
        std::vector<boost::json::object> bodies;
        for (const auto& recorded : requestsTo(std::string(detectionPath)))
            if (recorded.method == "PUT")
                bodies.push_back(detectionObject(recorded.body));
        return bodies;
    }

    static void expectAnswered(const std::vector<boost::json::object>& events, const std::string& status,
                               const std::optional<std::string>& message)
    {
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].at("type"), "snapshot");
        EXPECT_EQ(events[1].at("type"), "intentResult");
        EXPECT_EQ(events[1].at("requestId"), "r1");
        EXPECT_EQ(events[1].at("status"), boost::json::value(status));
        // An error's text is checked by the caller.
        if (message) {
            EXPECT_EQ(events[1].at("message"), boost::json::value(*message));
        } else if (status == "success") {
            EXPECT_FALSE(events[1].contains("message"));
        }
    }

    void installStatusItem()
    {
        delegate->statusBarManager = std::make_shared<StatusBarManager>(nullptr, &client());
        platform->application->setDelegate(delegate);
        ServiceWiring::install(client());
    }

    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

TEST_F(MeetingDetectionPane, ReadyAnswersOnceWithTheTenSettingsAndTheApplicationLists)
{
    // The first load is still on its way when the second ready arrives.
    const auto envelope = R"({"status":"success","settings":)" + std::string(storedDetection) + "}";
    auto slow = ScriptedAnswer::json(200, envelope);
    slow.delay = 1s;
    backend->script("GET", std::string(detectionPath), {slow, ScriptedAnswer::json(200, envelope)});
    ready(detectionBridge);
    auto events = load();
    env.fastForwardBy(1s);
    drive();
    const auto late = asRead(takeEvents(detectionPage));
    events.insert(events.end(), late.begin(), late.end());
    ASSERT_EQ(events.size(), 1u);
    const auto& init = events[0];
    EXPECT_EQ(init.at("type"), "init");
    EXPECT_EQ(init.at("protocolVersion"), 1);
    EXPECT_EQ(init.at("settings").as_object(), detectionObject(R"({"enabled":true,"mode":"prompt","pollSeconds":10,
        "excludedBundleIds":["com.example.talk","com.other"],"excludedAppNames":["Zoomish","Chat"],"cooldownMinutes":10,
        "useCalendarEnrichment":false,"requireCalendarMatch":false,"autoEnd":false,"inactivityTimeoutMinutes":2})"));
    EXPECT_EQ(init.at("requiredBundleIds"), boost::json::array{*platform->mainBundle->bundleIdentifier()});
    EXPECT_EQ(init.at("availableApps"), boost::json::array());
    ASSERT_EQ(init.at("excludedApps").as_array().size(), 2u);
    EXPECT_EQ(init.at("excludedApps").as_array()[0].at("bundleId"), "com.example.talk");
    EXPECT_EQ(init.at("excludedApps").as_array()[1].at("name"), "Other");
    EXPECT_TRUE(init.at("excludedApps").as_array()[1].at("iconDataUrl").is_null());
}

TEST_F(MeetingDetectionPane, ALoadFailureAnswersLoadErrorWithTheModelsText)
{
    backend->script("GET", std::string(detectionPath), {ScriptedAnswer::json(500, "{}")});
    const auto events = load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "loadError");
    EXPECT_TRUE(events[0].at("message").as_string().starts_with("Error loading Meeting/Call Detection settings: "));
}

TEST_F(MeetingDetectionPane, ThePollIntervalIsHeldToItsRangeAndTheStatusItemRefreshedAfterwards)
{
    installStatusItem();
    load();
    auto events = request({{"type", "requestUpdatePollSeconds"}, {"pollSeconds", 0}});
    expectAnswered(events, "success", "Meeting/Call Detection poll interval updated.");
    EXPECT_EQ(events[0].at("settings").at("pollSeconds"), 1);
    EXPECT_EQ(requestsTo("/meeting-detection/status").size(), 1u);

    request({{"type", "requestUpdatePollSeconds"}, {"pollSeconds", 900}});
    request({{"type", "requestUpdateInactivityTimeoutMinutes"}, {"minutes", -5}});
    request({{"type", "requestUpdateCooldownMinutes"}, {"cooldownMinutes", -5}});
    EXPECT_EQ(puts(), (std::vector<boost::json::object>{{{"poll_seconds", 1}}, {{"poll_seconds", 600}},
                                                         {{"inactivity_timeout_minutes", 0}}, {{"cooldown_minutes", -5}}}));
}

TEST_F(MeetingDetectionPane, ARefusedUpdateRestoresEveryMirrorFromTheLoadedRecord)
{
    load();
    backend->script("PUT", std::string(detectionPath), {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(500, "{}")});
    auto events = request({{"type", "requestUpdateExcludedAppNames"}, {"excludedAppNames", boost::json::array{"New", ""}}});
    expectAnswered(events, "error", std::nullopt);
    EXPECT_TRUE(events[1].at("message").as_string().starts_with("Error updating Meeting/Call Detection exclusions: "));
    EXPECT_EQ(events[0].at("settings").at("excludedAppNames"), (boost::json::array{"Zoomish", "Chat"}));

    events = request({{"type", "requestUpdateMode"}, {"mode", "auto_start"}});
    expectAnswered(events, "error", std::nullopt);
    EXPECT_EQ(events[0].at("settings").at("mode"), "prompt");
    EXPECT_EQ(puts(), (std::vector<boost::json::object>{{{"excluded_app_names", boost::json::array{"New"}}},
                                                         {{"mode", "auto_start"}}}));
}

TEST_F(MeetingDetectionPane, TheEnabledSwitchRefusedBeforeAnyLoadShowsTheOppositeOfTheRequest)
{
    auto stored = detectionObject(storedDetection);
    stored["enabled"] = false;
    const auto accepted = R"({"status":"success","updated_settings":)" + json::write(stored) + "}";
    backend->script("PUT", std::string(detectionPath), {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, accepted)});
    MeetingDetectionSettingsViewModel model(client());
    run(model.updateEnabled(true));
    EXPECT_FALSE(model.enabled);
    ASSERT_TRUE(model.statusMessage);
    EXPECT_TRUE(model.statusMessage->starts_with("Error updating Meeting/Call Detection enabled state: "));

    run(model.load());
    model.statusMessage.reset();
    run(model.updateEnabled(false));
    EXPECT_FALSE(model.enabled);
    EXPECT_EQ(model.statusMessage, "Meeting/Call Detection disabled.");
}

TEST_F(MeetingDetectionPane, AnUpdateDuringTheLoadIsAnsweredAsAnErrorAndSendsNothing)
{
    backend->script("GET", std::string(detectionPath), {lateRead(storedDetection)});
    ready(detectionBridge);
    drive();
    auto events = request({{"type", "requestUpdateAutoEnd"}, {"enabled", true}});
    expectAnswered(events, "error",
                   "Error updating auto-end: Meeting/Call Detection settings are still loading.");
    EXPECT_TRUE(puts().empty());
    env.fastForwardBy(5s);
    drive();
    events = takeEvents(detectionPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
}

TEST_F(MeetingDetectionPane, ALoadAnsweredAfterAChangeReadsAgainInsteadOfUndoingIt)
{
    // The first ready's read, sent before the change, is answered with the record as it was then.
    backend->scriptOnce("GET", std::string(detectionPath), {lateRead(storedDetection)});
    ready(detectionBridge);
    drive();
    load();
    auto events = request({{"type", "requestUpdateCooldownMinutes"}, {"cooldownMinutes", 5}});
    expectAnswered(events, "success", "Meeting/Call Detection cooldown updated.");
    env.fastForwardBy(5s);
    drive();
    takeEvents(detectionPage);
    // A refusal shows the model's mirrors as they stand.
    const auto current = lateRead(*backend->settings(std::string(detectionPath)));
    backend->scriptOnce("GET", std::string(detectionPath), {current});
    ready(detectionBridge);
    drive();
    events = request({{"type", "requestUpdateAutoEnd"}, {"enabled", true}});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].at("settings").at("cooldownMinutes"), 5);
    env.fastForwardBy(5s);
    drive();
}

TEST_F(MeetingDetectionPane, ExclusionsAreNormalisedAndAnIdentifierAlreadyListedSendsNothing)
{
    load();
    auto events = request({{"type", "requestAddExcludedBundleId"}, {"bundleId", "com.other"}});
    expectAnswered(events, "success", std::nullopt);
    EXPECT_TRUE(puts().empty());

    events = request({{"type", "requestAddExcludedBundleId"}, {"bundleId", "com.new.app.helper"}});
    expectAnswered(events, "success", "Excluded bundle IDs updated.");
    events = request({{"type", "requestRemoveExcludedBundleId"}, {"bundleId", "com.example.talk"}});
    EXPECT_EQ(events[0].at("settings").at("excludedBundleIds"), (boost::json::array{"com.other", "com.new.app"}));
    EXPECT_EQ(puts(), (std::vector<boost::json::object>{
                          {{"excluded_bundle_ids", boost::json::array{"com.example.talk", "com.other", "com.new.app"}}},
                          {{"excluded_bundle_ids", boost::json::array{"com.other", "com.new.app"}}}}));
}

TEST_F(MeetingDetectionPane, CalendarSwitchesAskForAccessOnlyWhenTurnedOn)
{
    load();
    request({{"type", "requestUpdateUseCalendarEnrichment"}, {"enabled", true}});
    request({{"type", "requestUpdateRequireCalendarMatch"}, {"enabled", false}});
    EXPECT_EQ(platform->calendar->accessRequests(), 1);
    EXPECT_EQ(puts(), (std::vector<boost::json::object>{{{"use_calendar_enrichment", true}},
                                                         {{"require_calendar_match", false}}}));
}

TEST_F(MeetingDetectionPane, MalformedIntentsGetNoAnswerAndChangeNothing)
{
    load();
    const std::vector<boost::json::object> bodies{
        {{"type", "reactReady"}, {"protocolVersion", 2}},
        {{"type", "reactReady"}},
        {{"type", "requestUpdateMode"}, {"requestId", "r1"}, {"mode", "manual"}},
        {{"type", "requestUpdateEnabled"}, {"requestId", "r1"}, {"enabled", "true"}},
        {{"type", "requestUpdatePollSeconds"}, {"pollSeconds", 5}},
        {{"type", "requestUpdateExcludedAppNames"}, {"requestId", "r1"}, {"excludedAppNames", boost::json::array{"a", 1}}},
        {{"type", "requestSomethingElse"}, {"requestId", "r1"}},
    };
    for (const auto& body : bodies) {
        post(detectionBridge, body);
        drive();
        EXPECT_TRUE(takeEvents(detectionPage).empty()) << boost::json::serialize(body);
    }
    EXPECT_TRUE(puts().empty());
}

// A change whose answer hangs, then the window closed: the change has reached the backend, the
// close lets the page go and ends the pending update, which answers nothing and fails nowhere later.
TEST_F(MeetingDetectionPane, EveryCloseDuringAHungUpdateEndsThePageAndTheUpdateAtItsTimeOut)
{
    const std::vector<std::pair<std::string, std::function<void()>>> paths{
        {"close button", [this] { shell().window()->performClose(); }},
        {"Command-W",
         [this] {
             platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                   .charactersIgnoringModifiers = "w",
                                                   .windowNumber = shell().window()->windowNumber()});
         }},
        {"the quit", [] { PageWindowHost::closeAll(); }},
    };
    for (const auto& [name, close] : paths) {
        SCOPED_TRACE(name);
        const auto sentBefore = puts().size();
        backend->script("PUT", std::string(detectionPath), {ScriptedAnswer::hanging()});
        shell().show();
        load();
        post(detectionBridge, {{"type", "requestUpdateCooldownMinutes"}, {"requestId", "r1"}, {"cooldownMinutes", 60}});
        env.runUntilIdle();
        drive();
        ASSERT_EQ(puts().size(), sentBefore + 1);
        EXPECT_EQ(puts().back(), (boost::json::object{{"cooldown_minutes", 60}}));
        std::weak_ptr<platform::WebView> page = webView();

        close();
        EXPECT_FALSE(shell().window());
        // The page goes at the close; the change the person made goes on until its own time-out.
        env.settle();
        EXPECT_TRUE(page.expired());
        EXPECT_TRUE(shell().pane<MeetingDetectionSettingsPane>().detectionViewModel()->isSaving);
        env.fastForwardBy(120s);
        drive();
        EXPECT_TRUE(page.expired());
        EXPECT_FALSE(shell().pane<MeetingDetectionSettingsPane>().detectionViewModel()->isSaving);
        EXPECT_EQ(puts().size(), sentBefore + 1);
        for (const auto& line : logLines())
            EXPECT_EQ(line.find("meeting detection update"), std::string::npos) << line;
    }
}

// The owner closes and lets a controller go while its update hangs: the update ends at the close,
// and nothing keeps the controller after it has unwound.
TEST_F(MeetingDetectionPane, ReleasingTheControllerDuringAHungUpdateEndsTheUpdate)
{
    backend->script("PUT", std::string(detectionPath), {ScriptedAnswer::hanging()});
    auto controller = SettingsShellWindowController::make(client(), eventSocket(), [this] { return webViewOptions(); });
    controller->show();
    const std::weak_ptr<SettingsShellWindowController> released = controller;
    const std::weak_ptr<platform::WebView> page = webView();
    load();
    post(detectionBridge, {{"type", "requestUpdateCooldownMinutes"}, {"requestId", "r1"}, {"cooldownMinutes", 60}});
    drive();
    ASSERT_EQ(puts().size(), 1u);

    controller->window()->performClose();
    controller.reset();
    env.settle();
    EXPECT_TRUE(released.expired());
    EXPECT_TRUE(page.expired());
    env.fastForwardBy(120s);
    drive();
    EXPECT_EQ(puts().size(), 1u);
}

} // namespace
} // namespace nuvlo::testing
