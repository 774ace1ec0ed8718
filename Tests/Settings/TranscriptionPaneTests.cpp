// The transcription pane played as its page against the stand-in's stored records: the load, the
// model lists, each update writing back the record it read with only its own field changed, the
// model choice reaching the model settings, and the start-up switch with and without a status item.
#include <memory>

#include "SettingsShellTest.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/StatusBar/StatusBarManager.h"
#include "App/Wiring/ServiceWiring.h"
#include "Models/TranscriptionSettings.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view transcriptionBridge = "nuvloTranscriptionSettingsBridge";
constexpr std::string_view transcriptionPage = "nuvloTranscriptionSettings";

// A user's record: not the defaults, with a widget size and a window of 90 s.
constexpr const char* storedTranscriptionRecord = R"({"model_unload_delay":300,"auto_paste":false,"auto_close_on_paste":false,
    "language":"de","selected_model":"m1","widget_size":[400,300],"is_widget_minimized":true,
    "enable_push_to_talk":false,"push_to_talk_threshold_ms":900,"retranscribe_window_seconds":90,
    "auto_analyze_modes":["summary"],"text_replacements":[{"source":"teh","replacement":"the"}]})";

constexpr const char* storedTranscriptionModelSettings = R"({"persistence_duration":300,"vision_model":"v","language_model":"l",
    "reasoning_model":"r","transcription_model":"m1","use_api_models":true,"close_assistant_session_on_insert":false,
    "assistant_output_paste_mode":"paste"})";

constexpr const char* storedMeetingDetectionSettings = R"({"enabled":false,"start_at_startup":false,"mode":"auto",
    "poll_seconds":5,"excluded_bundle_ids":[],"excluded_app_names":[],"cooldown_minutes":1,
    "use_calendar_enrichment":false,"require_calendar_match":false,"auto_end":true,"inactivity_timeout_minutes":10})";

boost::json::object transcriptionPaneObject(std::string_view text) { return json::parse(text).as_object(); }

class TranscriptionPane : public SettingsShellTest {
protected:
    TranscriptionPane()
    {
        backend->seedSettings("/settings/transcription", storedTranscriptionRecord);
        backend->seedSettings("/settings/models", storedTranscriptionModelSettings);
        backend->seedSettings("/settings/meeting-detection", storedMeetingDetectionSettings);
        backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, "{}")});
        backend->script("GET", "/settings/api_models/transcription", {ScriptedAnswer::json(500, "{}")});
        backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true,"is_running":true})")});
        shell().show();
        drive();
    }

    ~TranscriptionPane() override
    {
        ServiceWiring::remove();
        platform->application->setDelegate(nullptr);
    }

    // The record as the stand-in held it first, encoded whole, with `change` made.
    static boost::json::object storedWith(const std::function<void(TranscriptionSettings&)>& change)
    {
        auto record = json::decode<TranscriptionSettings>(json::parse(storedTranscriptionRecord));
        change(record);
        return json::encode(record).as_object();
    }

    std::vector<boost::json::object> request(boost::json::object body)
    {
        post(transcriptionBridge, std::move(body));
        drive();
        return takeEvents(transcriptionPage);
    }

    std::vector<boost::json::object> flagRequest(std::string type, bool enabled)
    {
        return request({{"type", type}, {"requestId", "r1"}, {"enabled", enabled}});
    }

    std::vector<boost::json::object> load()
    {
        ready(transcriptionBridge);
        drive();
        return takeEvents(transcriptionPage);
    }

    std::vector<boost::json::object> putBodies(const std::string& path)
    {
        std::vector<boost::json::object> bodies;
        for (const auto& recorded : requestsTo(path))
            if (recorded.method == "PUT")
                bodies.push_back(transcriptionPaneObject(recorded.body));
        return bodies;
    }

    // "snapshot" then the result, as every answered request ends.
    static void expectAnswered(const std::vector<boost::json::object>& events, const std::string& status)
    {
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].at("type"), "snapshot");
        EXPECT_EQ(events[1].at("type"), "intentResult");
        EXPECT_EQ(events[1].at("requestId"), "r1");
        EXPECT_EQ(events[1].at("status"), boost::json::value(status));
        if (status == "error")
            EXPECT_EQ(events[1].at("message"), "Failed to save the setting.");
        else
            EXPECT_FALSE(events[1].contains("message"));
    }

    void installStatusItem()
    {
        delegate->statusBarManager = std::make_shared<StatusBarManager>(nullptr, &client());
        platform->application->setDelegate(delegate);
        ServiceWiring::install(client());
    }

    std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
};

TEST_F(TranscriptionPane, ReadyAnswersWithOneInitOfTheStoredRecordAndOnlyTheNewestOfTwoLoads)
{
    auto events = load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    EXPECT_EQ(events[0].at("protocolVersion"), 1);
    EXPECT_EQ(events[0].at("settings").as_object(), transcriptionPaneObject(R"({"selectedModel":"m1","apiModels":[],"localModels":[],
        "unloadDelaySeconds":300,"autoPasteTranscription":false,"autoCloseOnPaste":false,
        "startMeetingDetectionAtStartup":false,"enablePushToTalk":false,"pushToTalkThresholdMs":900,
        "textReplacements":[{"source":"teh","replacement":"the"}]})"));
    EXPECT_EQ(events[0].at("unloadDelayOptions"), json::parse(R"([{"seconds":0,"label":"Immediately"},
        {"seconds":5,"label":"5 seconds"},{"seconds":30,"label":"30 seconds"},{"seconds":60,"label":"1 minute"},
        {"seconds":120,"label":"2 minutes"},{"seconds":300,"label":"5 minutes"},{"seconds":600,"label":"10 minutes"},
        {"seconds":1800,"label":"30 minutes"},{"seconds":3600,"label":"1 hour"}])"));
    EXPECT_EQ(client().settingsCaches().cachedTranscriptionSettings.get(),
              json::decode<TranscriptionSettings>(json::parse(storedTranscriptionRecord)));

    // The first load's read is held back on the clock until the second load has started, so the
    // two overlap however the threads run.
    const auto storedAnswer = std::string(R"({"status":"success","settings":)") + storedTranscriptionRecord + "}";
    backend->script("GET", "/settings/transcription",
                    {ScriptedAnswer::json(200, storedAnswer).after(std::chrono::seconds(1)), ScriptedAnswer::json(200, storedAnswer)});
    ready(transcriptionBridge);
    env.settle();
    ready(transcriptionBridge);
    drive();
    events = takeEvents(transcriptionPage);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "init");
    // The older load ends once its read is answered, and sends nothing.
    env.fastForwardBy(std::chrono::seconds(1));
    EXPECT_TRUE(takeEvents(transcriptionPage).empty());
}

TEST_F(TranscriptionPane, AFailedReadIsALoadErrorYetTheStartUpFlagIsRead)
{
    auto detection = transcriptionPaneObject(storedMeetingDetectionSettings);
    detection["start_at_startup"] = true;
    backend->seedSettings("/settings/meeting-detection", json::write(detection));
    backend->script("GET", "/settings/transcription", {ScriptedAnswer::json(500, "{}")});
    const auto meetingReads = requestsTo("/settings/meeting-detection").size();
    auto events = load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], transcriptionPaneObject(R"({"type":"loadError","message":"Failed to load Transcription settings."})"));
    EXPECT_EQ(requestsTo("/settings/meeting-detection").size(), meetingReads + 1);

    // An unsupported delay sends nothing, and its snapshot shows the flag read despite the failure.
    events = request({{"type", "requestUpdateUnloadDelay"}, {"requestId", "r1"}, {"seconds", 45}});
    expectAnswered(events, "error");
    EXPECT_EQ(events[0].at("settings").at("startMeetingDetectionAtStartup"), true);
}

TEST_F(TranscriptionPane, ModelListsOfferTranscribingVariantsAndEnabledAPIModelsAndTheModelSettingsChoose)
{
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, R"({
        "whisper":{"variants":{"z":{"name":"alpha","capabilities":["transcription"],"valid":true},
                               "y":{"name":"Zeta","capabilities":["speech","transcription"],"valid":true},
                               "x":{"name":"Capital","capabilities":["Transcription"],"valid":true}}},
        "other":{"variants":{"w":{"name":"unchecked","capabilities":["transcription"]},
                             "v":{"name":"invalid","capabilities":["transcription"],"valid":false},
                             "u":{"name":"mute","valid":true}}}})")});
    backend->script("GET", "/settings/api_models/transcription", {ScriptedAnswer::json(200, R"({"status":"success",
        "api_transcription_models_enabled":true,"current_model":"x","models":[
        {"id":"cloud/z","name":"z","display_name":"Zed Cloud","provider":"acme","is_api_model":true},
        {"id":"cloud/a","name":"a","display_name":"Ay Cloud","provider":"zeta","is_api_model":true}]})")});
    auto models = transcriptionPaneObject(storedTranscriptionModelSettings);
    models["transcription_model"] = "ghost";
    backend->seedSettings("/settings/models", json::write(models));

    const auto events = load();
    ASSERT_EQ(events.size(), 1u);
    const auto& settings = events[0].at("settings");
    EXPECT_EQ(settings.at("localModels"), json::parse(R"([
        {"id":"Zeta","displayName":"Zeta","isApiModel":false,"provider":null},
        {"id":"alpha","displayName":"alpha","isApiModel":false,"provider":null}])"));
    EXPECT_EQ(settings.at("apiModels"), json::parse(R"([
        {"id":"cloud/z","displayName":"Zed Cloud","isApiModel":true,"provider":"acme"},
        {"id":"cloud/a","displayName":"Ay Cloud","isApiModel":true,"provider":"zeta"}])"));
    EXPECT_EQ(settings.at("selectedModel"), "ghost");
}

TEST_F(TranscriptionPane, UpdatesStoreTheirValueInTheRecordAsItWasRead)
{
    struct Case {
        boost::json::object request;
        const char* key;
        boost::json::value written;
    };
    const std::vector<Case> cases = {
        {{{"type", "requestUpdatePushToTalkThreshold"}, {"thresholdMs", 100}}, "push_to_talk_threshold_ms", 500},
        {{{"type", "requestUpdatePushToTalkThreshold"}, {"thresholdMs", 7000}}, "push_to_talk_threshold_ms", 5000},
        {{{"type", "requestUpdatePushToTalkThreshold"}, {"thresholdMs", 1200.7}}, "push_to_talk_threshold_ms", 1200},
        {{{"type", "requestUpdateUnloadDelay"}, {"seconds", 1800}}, "model_unload_delay", 1800},
        {{{"type", "requestUpdatePushToTalk"}, {"enabled", true}}, "enable_push_to_talk", true},
        {{{"type", "requestUpdateTextReplacements"}, {"rules", boost::json::array{}}}, "text_replacements", boost::json::array{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.at("type").as_string().c_str());
        backend->seedSettings("/settings/transcription", storedTranscriptionRecord);
        const auto puts = putBodies("/settings/transcription").size();
        auto body = c.request;
        body["requestId"] = "r1";
        expectAnswered(request(body), "success");
        const auto bodies = putBodies("/settings/transcription");
        ASSERT_EQ(bodies.size(), puts + 1);
        auto expected = storedWith([](TranscriptionSettings&) {});
        expected[c.key] = c.written;
        EXPECT_EQ(bodies.back(), expected);
    }
}

TEST_F(TranscriptionPane, AnUnsupportedDelayAnswersErrorAfterASnapshotOfTheOldDelayAndSendsNothing)
{
    load();
    const auto puts = putBodies("/settings/transcription").size();
    const auto events = request({{"type", "requestUpdateUnloadDelay"}, {"requestId", "r1"}, {"seconds", 45}});
    expectAnswered(events, "error");
    EXPECT_EQ(events[0].at("settings").at("unloadDelaySeconds"), 300);
    EXPECT_EQ(putBodies("/settings/transcription").size(), puts);
}

TEST_F(TranscriptionPane, AnUpdateBeforeAnyLoadKeepsTheUsersRecordAndAFailedReadWritesNothing)
{
    auto events = flagRequest("requestUpdateAutoPaste", true);
    expectAnswered(events, "success");
    EXPECT_EQ(events[0].at("settings").at("autoPasteTranscription"), true);
    auto bodies = putBodies("/settings/transcription");
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], storedWith([](TranscriptionSettings& record) { record.autoPaste = true; }));

    backend->script("GET", "/settings/transcription", {ScriptedAnswer::json(500, "{}")});
    events = flagRequest("requestUpdateAutoPaste", false);
    expectAnswered(events, "error");
    EXPECT_EQ(events[0].at("settings").at("autoPasteTranscription"), true);
    EXPECT_EQ(putBodies("/settings/transcription").size(), 1u);

    // A record that does not decode fails the same way.
    backend->script("GET", "/settings/transcription",
                    {ScriptedAnswer::json(200, R"({"status":"success","settings":{"auto_paste":"yes"}})")});
    expectAnswered(flagRequest("requestUpdateAutoPaste", false), "error");
    EXPECT_EQ(putBodies("/settings/transcription").size(), 1u);
}

TEST_F(TranscriptionPane, TwoUpdatesSentTogetherTakeTurnsAndBothAreKept)
{
    const auto before = backend->requests().size();
    post(transcriptionBridge, {{"type", "requestUpdateAutoPaste"}, {"requestId", "r1"}, {"enabled", true}});
    post(transcriptionBridge, {{"type", "requestUpdatePushToTalk"}, {"requestId", "r2"}, {"enabled", true}});
    drive();
    std::vector<std::string> order;
    const auto requests = backend->requests();
    for (auto i = before; i < requests.size(); ++i)
        if (requests[i].path == "/settings/transcription")
            order.push_back(requests[i].method);
    EXPECT_EQ(order, (std::vector<std::string>{"GET", "PUT", "GET", "PUT"}));
    const auto stored = transcriptionPaneObject(*backend->settings("/settings/transcription"));
    EXPECT_EQ(stored.at("auto_paste"), true);
    EXPECT_EQ(stored.at("enable_push_to_talk"), true);
    EXPECT_EQ(stored.at("retranscribe_window_seconds"), 90);
    EXPECT_EQ(takeEvents(transcriptionPage).size(), 4u);
}

TEST_F(TranscriptionPane, AModelChoiceWritesBothRecordsAndAFailedFirstWriteTouchesNeither)
{
    auto events = request({{"type", "requestUpdateSelectedModel"}, {"requestId", "r1"}, {"modelId", "m2"}});
    expectAnswered(events, "success");
    EXPECT_EQ(events[0].at("settings").at("selectedModel"), "m2");
    EXPECT_EQ(putBodies("/settings/transcription").back(),
              storedWith([](TranscriptionSettings& record) { record.selectedModel = "m2"; }));
    auto expectedModels = transcriptionPaneObject(storedTranscriptionModelSettings);
    expectedModels["transcription_model"] = "m2";
    const auto modelPuts = putBodies("/settings/models");
    ASSERT_EQ(modelPuts.size(), 1u);
    EXPECT_EQ(modelPuts[0], expectedModels);

    backend->script("PUT", "/settings/transcription", {ScriptedAnswer::json(500, "{}")});
    const auto modelRequests = requestsTo("/settings/models").size();
    events = request({{"type", "requestUpdateSelectedModel"}, {"requestId", "r1"}, {"modelId", "m3"}});
    expectAnswered(events, "error");
    EXPECT_EQ(events[0].at("settings").at("selectedModel"), "m2");
    EXPECT_EQ(requestsTo("/settings/models").size(), modelRequests);
}

// A record of only the five fields the pane keeps, with a key the client does not know, reads and
// writes back as well as the backend's full record; an empty model loads as empty.
TEST_F(TranscriptionPane, TheModelSettingsNeedOnlyThePanesFieldsAndGoBackAsReceived)
{
    const auto full = transcriptionPaneObject(storedTranscriptionModelSettings);
    auto slice = full;
    for (const auto* key : {"use_api_models", "close_assistant_session_on_insert", "assistant_output_paste_mode"})
        slice.erase(key);
    slice["added_later"] = boost::json::array{1, "two"};
    for (auto record : {full, slice}) {
        SCOPED_TRACE(json::write(record));
        record["transcription_model"] = "";
        backend->seedSettings("/settings/models", json::write(record));
        const auto events = load();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].at("settings").at("selectedModel"), "");

        const auto written = putBodies("/settings/models").size();
        expectAnswered(request({{"type", "requestUpdateSelectedModel"}, {"requestId", "r1"}, {"modelId", "m2"}}), "success");
        record["transcription_model"] = "m2";
        const auto puts = putBodies("/settings/models");
        ASSERT_EQ(puts.size(), written + 1);
        EXPECT_EQ(puts.back(), record);
    }
}

TEST_F(TranscriptionPane, TheStartUpSwitchEnablesDetectionAndRefreshesTheStatusItem)
{
    installStatusItem();
    auto events = flagRequest("requestUpdateMeetingDetectionStartup", true);
    expectAnswered(events, "success");
    EXPECT_EQ(putBodies("/settings/meeting-detection").back(), transcriptionPaneObject(R"({"enabled":true,"start_at_startup":true})"));
    EXPECT_EQ(requestsTo("/meeting-detection/status").size(), 1u);
    EXPECT_TRUE(delegate->statusBarManager->isMeetingDetectionRunning.get());

    events = flagRequest("requestUpdateMeetingDetectionStartup", false);
    expectAnswered(events, "success");
    EXPECT_EQ(putBodies("/settings/meeting-detection").back(), transcriptionPaneObject(R"({"start_at_startup":false})"));
    EXPECT_EQ(requestsTo("/meeting-detection/status").size(), 2u);

    backend->script("PUT", "/settings/meeting-detection", {ScriptedAnswer::json(500, "{}")});
    events = flagRequest("requestUpdateMeetingDetectionStartup", true);
    expectAnswered(events, "error");
    EXPECT_EQ(events[0].at("settings").at("startMeetingDetectionAtStartup"), false);
    EXPECT_EQ(requestsTo("/meeting-detection/status").size(), 2u);
}

TEST_F(TranscriptionPane, TheStartUpSwitchSucceedsWithoutAStatusItem)
{
    expectAnswered(flagRequest("requestUpdateMeetingDetectionStartup", true), "success");
    EXPECT_TRUE(requestsTo("/meeting-detection/status").empty());
}

TEST_F(TranscriptionPane, AutoCloseReadsTheRecordAgainAndSucceedsWhenThatReadFails)
{
    const auto envelope = R"({"status":"success","settings":)" + std::string(storedTranscriptionRecord) + "}";
    backend->script("GET", "/settings/transcription", {ScriptedAnswer::json(200, envelope), ScriptedAnswer::json(500, "{}")});
    expectAnswered(flagRequest("requestUpdateAutoCloseOnPaste", true), "success");
    std::vector<std::string> order;
    for (const auto& recorded : requestsTo("/settings/transcription"))
        order.push_back(recorded.method);
    EXPECT_EQ(order, (std::vector<std::string>{"GET", "PUT", "GET"}));
    const auto written = storedWith([](TranscriptionSettings& record) { record.autoCloseOnPaste = true; });
    EXPECT_EQ(client().settingsCaches().cachedTranscriptionSettings.get(), json::decode<TranscriptionSettings>(written));
}

TEST_F(TranscriptionPane, MalformedRequestsGetNoAnswerAndSendNothing)
{
    const auto requests = backend->requestCount();
    const std::vector<boost::json::object> malformed = {
        transcriptionPaneObject(R"({"type":"requestUpdateTextReplacements","requestId":"r1","rules":[
            {"source":"a","replacement":"b"},{"source":"c"},{"source":"e","replacement":"f"}]})"),
        transcriptionPaneObject(R"({"type":"requestUpdateAutoPaste","enabled":true})"),
        transcriptionPaneObject(R"({"type":"requestUpdateUnloadDelay","requestId":"r1","seconds":"30"})"),
        transcriptionPaneObject(R"({"type":"requestUpdatePushToTal","requestId":"r1","enabled":true})"),
        transcriptionPaneObject(R"({"type":"reactReady","protocolVersion":2})"),
    };
    for (const auto& body : malformed)
        post(transcriptionBridge, body);
    drive();
    EXPECT_TRUE(takeEvents(transcriptionPage).empty());
    EXPECT_EQ(backend->requestCount(), requests);
}

} // namespace
} // namespace nuvlo::testing
