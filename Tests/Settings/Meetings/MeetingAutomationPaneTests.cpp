// The meeting-automation pane played as its page against the stand-in's transcription record: the
// ready handshake with the analysis modes, updates answered with a snapshot and a plain result,
// and intents the pane cannot use left unanswered.
#include "../SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view automationBridge = "nuvloMeetingAutomationSettingsBridge";
constexpr std::string_view automationPage = "nuvloMeetingAutomationSettings";
constexpr const char* automationPath = "/settings/transcription";

constexpr const char* storedAutomation = R"({"model_unload_delay":60,"auto_paste":true,"auto_close_on_paste":false,
    "language":"fr","selected_model":"m1","is_widget_minimized":false,"enable_push_to_talk":false,
    "push_to_talk_threshold_ms":750,"auto_retranscribe_on_stop":true,"retranscribe_window_seconds":300,
    "auto_analyze_modes":["summary"],"auto_analyze_timing":"before"})";

class MeetingAutomationPane : public SettingsShellTest {
protected:
    MeetingAutomationPane()
    {
        backend->seedSettings(automationPath, storedAutomation);
        shell().show();
        drive();
    }

    std::vector<boost::json::object> request(boost::json::object body)
    {
        body["requestId"] = "r1";
        post(automationBridge, std::move(body));
        drive();
        return takeEvents(automationPage);
    }

    std::vector<boost::json::object> load()
    {
        ready(automationBridge);
        drive();
        return takeEvents(automationPage);
    }

    boost::json::object lastPut() const
    {
        const auto sent = requestsTo(automationPath);
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->method == "PUT")
                return json::parse(it->body).as_object();
        return {};
    }
};

TEST_F(MeetingAutomationPane, ReadyAnswersOnceWithTheSettingsAndTheSixModes)
{
    // The first load is still on its way when the second ready arrives.
    const auto envelope = R"({"status":"success","settings":)" + std::string(storedAutomation) + "}";
    auto slow = ScriptedAnswer::json(200, envelope);
    slow.delay = std::chrono::seconds(1);
    backend->script("GET", automationPath, {slow, ScriptedAnswer::json(200, envelope)});
    ready(automationBridge);
    auto events = load();
    env.fastForwardBy(std::chrono::seconds(1));
    drive();
    const auto late = takeEvents(automationPage);
    events.insert(events.end(), late.begin(), late.end());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    EXPECT_EQ(events[0].at("protocolVersion"), 1);
    EXPECT_EQ(events[0].at("settings").as_object(), json::parse(R"({"autoRetranscribeOnStop":true,
        "autoRetranscribeDuringRecording":false,"retranscribeWindowMinutes":5,"autoAnalyzeOnComplete":false,
        "autoAnalyzeModes":["summary"],"autoAnalyzeCustomInstructions":"","autoAnalyzeTiming":"before",
        "liveTranscriptionByDefault":true})").as_object());
    EXPECT_EQ(events[0].at("analysisModes"), json::parse(R"([{"id":"action_items","label":"Action Items"},
        {"id":"suggested_actions","label":"To-Do Candidates"},{"id":"summary","label":"Summary"},
        {"id":"decisions","label":"Key Decisions"},{"id":"questions","label":"Questions & Answers"},
        {"id":"sentiment","label":"Sentiment Analysis"}])"));
}

TEST_F(MeetingAutomationPane, ALoadFailureAnswersLoadError)
{
    backend->script("GET", automationPath, {ScriptedAnswer::json(500, "{}")});
    const auto events = load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "loadError"}, {"message", "Failed to load Meeting Automation settings."}}));
}

TEST_F(MeetingAutomationPane, TheWindowIsStoredInWholeMinutesOfAtLeastOne)
{
    load();
    for (const auto& [minutes, stored] : std::vector<std::pair<double, std::int64_t>>{{2.9, 2}, {0, 1}, {-5, 1}}) {
        SCOPED_TRACE(minutes);
        const auto events = request({{"type", "requestUpdateRetranscribeWindowMinutes"}, {"minutes", minutes}});
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].at("settings").at("retranscribeWindowMinutes"), stored);
        EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "r1"}, {"status", "success"}}));
        EXPECT_EQ(lastPut().at("retranscribe_window_seconds"), stored * 60);
    }
}

TEST_F(MeetingAutomationPane, AFailedSaveShowsTheRequestedValueAndReportsTheError)
{
    load();
    backend->script("PUT", automationPath, {ScriptedAnswer::json(500, "{}")});
    const auto events = request({{"type", "requestUpdateAutoAnalyzeTiming"}, {"timing", "after"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("settings").at("autoAnalyzeTiming"), "after");
    EXPECT_EQ(events[1], (boost::json::object{{"type", "intentResult"}, {"requestId", "r1"}, {"status", "error"},
                                              {"message", "Failed to save the setting."}}));
}

TEST_F(MeetingAutomationPane, ModesAndInstructionsAreSavedAsGiven)
{
    load();
    request({{"type", "requestUpdateAutoAnalyzeMode"}, {"mode", "decisions"}, {"isOn", true}});
    EXPECT_EQ(lastPut().at("auto_analyze_modes"), (boost::json::array{"summary", "decisions"}));
    request({{"type", "requestUpdateAutoAnalyzeMode"}, {"mode", "summary"}, {"isOn", false}});
    EXPECT_EQ(lastPut().at("auto_analyze_modes"), (boost::json::array{"decisions"}));
    const auto events = request({{"type", "requestUpdateAutoAnalyzeCustomInstructions"}, {"text", ""}});
    EXPECT_EQ(events[1].at("status"), "success");
    EXPECT_EQ(lastPut().at("auto_analyze_custom_instructions"), "");
}

TEST_F(MeetingAutomationPane, IntentsThePaneCannotUseGetNoAnswer)
{
    load();
    const auto putsBefore = requestsTo(automationPath).size();
    const std::vector<boost::json::object> bodies{
        {{"type", "reactReady"}, {"protocolVersion", 2}},
        {{"type", "requestUpdateAutoAnalyzeTiming"}, {"requestId", "r1"}, {"timing", "during"}},
        {{"type", "requestUpdateAutoRetranscribeOnStop"}, {"enabled", true}},
        {{"type", "requestUpdateRetranscribeWindowMinutes"}, {"requestId", "r1"}, {"minutes", 1e300}},
        {{"type", "requestUpdateAutoAnalyzeMode"}, {"requestId", "r1"}, {"mode", "summary"}},
        {{"type", "requestSomethingElse"}, {"requestId", "r1"}},
    };
    for (const auto& body : bodies) {
        post(automationBridge, body);
        drive();
        EXPECT_TRUE(takeEvents(automationPage).empty()) << boost::json::serialize(body);
    }
    EXPECT_EQ(requestsTo(automationPath).size(), putsBefore);
}

} // namespace
} // namespace nuvlo::testing
