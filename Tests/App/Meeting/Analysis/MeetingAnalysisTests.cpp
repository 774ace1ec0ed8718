// Analysis records, model choices, a run over the status socket, and opening stored results.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "../History/MeetingHistoryTest.h"
#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Models/MeetingAnalysisConfig.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/DecodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/PeerSecretEcho.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using meeting::MeetingAnalysis;

const std::string kAnalysis = R"({"meeting_id":"m1","analyzed_at":"2024-05-01T10:00:00Z","model_used":"qwen",)"
                              R"("modes_analyzed":["summary","shout"],"summary":"S","transcript_duration":45,)"
                              R"("speaker_count":2,"processing_time":3.25,"meeting_name":"Stored name","participants":["Zed"],)"
                              R"("action_items":[{"task":"Ship","context":"c","timestamp":3,"speaker":null}],)"
                              R"("safety_omissions":[{"mode":"summary","start_timestamp":12,"end_timestamp":30.5,)"
                              R"("segment_count":2,"provider":"p","recovery":"skipped"}]})";

TEST(MeetingAnalysisRecords, AResultDecodesStrictlyWithIdsMadeAtDecoding)
{
    const auto result = json::decodeJSON<MeetingAnalysisResult>(kAnalysis);
    EXPECT_EQ(result.modesAnalyzed.at(1), "shout");
    EXPECT_FALSE(json::fromRawText<AnalysisMode>("shout"));
    EXPECT_EQ(result.actionItems->at(0).speaker, std::nullopt);
    EXPECT_FALSE(result.suggestedActions);
    EXPECT_EQ(result.safetyOmissions->at(0).id(), "summary-12.0-30.5-skipped");
    const auto again = json::decodeJSON<MeetingAnalysisResult>(kAnalysis);
    EXPECT_NE(result.actionItems->at(0).id, again.actionItems->at(0).id);
    EXPECT_EQ(json::encodeJSON(result.actionItems->at(0)).find("\"id\""), std::string::npos);
    EXPECT_EQ(json::encodeJSON(MeetingAnalysisConfig{std::nullopt, {"summary"}, std::nullopt}), R"({"analysis_modes":["summary"]})");

    auto withoutContext = boost::json::parse(kAnalysis).as_object();
    withoutContext["action_items"].as_array()[0].as_object().erase("context");
    try {
        json::decodeJSON<MeetingAnalysisResult>(boost::json::serialize(withoutContext));
        FAIL() << "decoded without the action item's context";
    } catch (const json::DecodingError& error) {
        EXPECT_EQ(error.path().toString(), "action_items[0].context");
    }
}

TEST(MeetingAnalysisRecords, DurationsAndProcessingTimesAsShown)
{
    struct Case {
        double seconds;
        const char* duration;
        const char* processing;
    };
    for (const auto& c : {Case{45, "0m 45s", "45.0s"}, Case{-90, "-1m -30s", "-90.0s"}, Case{59.96, "0m 59s", "60.0s"},
                          Case{60, "1m 0s", "1m 0s"}, Case{125.9, "2m 5s", "2m 5s"}, Case{0, "0m 0s", "0.0s"},
                          Case{std::nan(""), "—", "—"}, Case{1e300, "—", "—"}}) {
        MeetingAnalysisResult result;
        result.transcriptDuration = c.seconds;
        result.processingTime = c.seconds;
        EXPECT_EQ(result.formattedDuration(), c.duration) << c.seconds;
        EXPECT_EQ(result.formattedProcessingTime(), c.processing) << c.seconds;
    }
}

class MeetingAnalysisTests : public MeetingHistoryTest {
protected:
    MeetingAnalysisTests()
    {
        coordinator = meeting::MeetingSessionCoordinator::make([this] { return model().shared_from_this(); },
                                                               {&client(), events.get()});
        coordinator->ensureSession();
    }
    // An open analysis window and its coordinator keep each other until it closes.
    ~MeetingAnalysisTests() override
    {
        for (const auto& window : platform->windows->windows())
            window->close();
    }

    std::shared_ptr<WebSocketService> events = std::make_shared<WebSocketService>(client());
    std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator;
};

TEST_F(MeetingAnalysisTests, TheDefaultModelIsChosenByIdThenDisplayNameThenTheApiPreference)
{
    const std::string installed = R"({"qwen":{"variants":{"b":{"model_id":"q-b","name":"Qwen B","capabilities":["reasoning"],"valid":true},)"
                                  R"("a":{"model_id":"q-a","name":"Qwen A","capabilities":["reasoning"],"valid":true},)"
                                  R"("x":{"model_id":"q-x","name":"Qwen X","capabilities":["reasoning"]}}}})";
    const std::string cloud = R"({"status":"ok","api_models_enabled":true,"models":[)"
                              R"({"id":"gpt","name":"gpt","display_name":"GPT Five","provider":"openai","is_api_model":false}]})";
    backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, installed)});
    backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, cloud)});
    struct Case {
        const char* reasoningModel;
        bool useApiModels;
        const char* expected;
    };
    for (const auto& c : {Case{"q-b", true, "q-b"}, Case{"GPT Five", false, "gpt"}, Case{"gone", true, "gpt"},
                          Case{"gone", false, "q-a"}}) {
        backend->seedSettings("/settings/models",
                              fmt::format(R"({{"persistence_duration":5,"vision_model":"v","language_model":"l",)"
                                          R"("reasoning_model":"{}","transcription_model":"t","use_api_models":{}}})",
                                          c.reasoningModel, c.useApiModels));
        complete(model().loadAnalysisModels());
        EXPECT_EQ(model().selectedAnalysisModelId.get(), c.expected) << c.reasoningModel;
    }
    ASSERT_EQ(model().localAnalysisModels.get().size(), 2u);
    EXPECT_EQ(model().localAnalysisModels.get()[0].id, "q-a");
    EXPECT_EQ(model().localAnalysisModels.get()[0].provider, "qwen");
    EXPECT_TRUE(model().apiAnalysisModels.get().at(0).isApiModel);
    EXPECT_FALSE(model().isLoadingAnalysisModels.get());
}

TEST_F(MeetingAnalysisTests, ARunShowsItsProgressAndHandsTheResultWithTheSessionsDetails)
{
    backend->script("POST", "/meetings/m1/analyze", {ScriptedAnswer::json(200, R"({"status":"started"})")});
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, "[]")});
    backend->script("GET", "/meetings/m1/analyses", {ScriptedAnswer::json(200, "[]")});
    WebSocketScript status;
    status.echo = false;
    status.frames = {{false, R"({"type":"progress","overall_progress":0.5,"message":"Halfway","current_mode":"decisions"})", 1s},
                     {true, R"({"type":"progress","overall_progress":1})", 1s},
                     {false, "not json", 0s},
                     {false, R"({"type":"complete","filename":"a.json","analysis":)" + kAnalysis + "}", 1s}};
    backend->scriptWebSocket("/meetings/m1/analyze/status", status);
    model().microphoneMeetingId.set("m1");
    model().meetingName.set("  Weekly sync ");
    model().meetingPurpose.set("Plan");
    model().meetingParticipants.set("Ada, ,Bo");
    model().selectedAnalysisModes.set({AnalysisMode::decisions});
    model().selectedAnalysisModelId.set("q-a");
    std::vector<std::string> messages;
    std::vector<std::optional<std::string>> modes;
    auto messageTap = model().analysisMessage.subscribeToChanges([&](const std::string& text) { messages.push_back(text); });
    auto modeTap = model().currentAnalysisMode.subscribeToChanges([&](const auto& mode) { modes.push_back(mode); });
    StartedTask<void> run(model().startMeetingAnalysis());
    for (int i = 0; i < 6 && !run.done(); ++i) {
        env.fastForwardBy(1s);
        waitFor([&] { return run.done() || backend->pendingDelays() > 0; });
    }
    waitFor([&] { return run.done(); });

    EXPECT_EQ(messages, (std::vector<std::string>{"Starting analysis...", "Halfway", "Analysis complete"}));
    EXPECT_EQ(modes, (std::vector<std::optional<std::string>>{"Key Decisions"}));
    EXPECT_EQ(boost::json::parse(requestsTo("/meetings/m1/analyze").at(0).body),
              boost::json::parse(R"({"model_id":"q-a","analysis_modes":["decisions"]})"));
    EXPECT_TRUE(model().analysisJustCompleted.get());
    EXPECT_TRUE(model().selectedAnalysisModes.get().empty());
    ASSERT_EQ(coordinator->shownResults().size(), 1u);
    const auto& shown = coordinator->shownResults()[0];
    EXPECT_EQ(shown.meetingName, "Weekly sync");
    EXPECT_EQ(shown.meetingPurpose, "Plan");
    EXPECT_EQ(shown.participants, (std::vector<std::string>{"Ada", "Bo"}));
    EXPECT_EQ(shown.filename, "a.json");
    EXPECT_EQ(shown.formattedDuration, "0m 45s");
    EXPECT_TRUE(coordinator->analysisWindowController().window());
    waitFor([&] { return !backend->sockets().empty() && backend->sockets().at(0).closeCode; });
    EXPECT_EQ(backend->sockets().at(0).closeCode, 1001);
}

TEST_F(MeetingAnalysisTests, FailuresEndTheRunWithTheirTexts)
{
    model().microphoneMeetingId.set("m1");
    backend->script("POST", "/meetings/m1/analyze",
                    {ScriptedAnswer::json(201, R"({"status":"started"})"), ScriptedAnswer::json(200, R"({"status":"started"})")});
    model().selectedAnalysisModes.set({AnalysisMode::summary});
    model().analysisStartedAutomatically.set(true);
    complete(model().startMeetingAnalysis());
    EXPECT_EQ(model().analysisMessage.get(), "Error: Failed to start analysis");
    EXPECT_FALSE(model().isAnalyzing.get());
    EXPECT_FALSE(model().analysisStartedAutomatically.get());
    EXPECT_EQ(model().selectedAnalysisModes.get().size(), 1u);

    WebSocketScript failing;
    failing.echo = false;
    failing.frames = {{false, R"({"type":"error"})", 0s}};
    backend->scriptWebSocket("/meetings/m1/analyze/status", failing);
    complete(model().startMeetingAnalysis());
    EXPECT_EQ(model().analysisMessage.get(), "Error: Unknown error");
    waitFor([&] { return !backend->sockets().empty() && backend->sockets().at(0).closeCode; });
    EXPECT_EQ(backend->sockets().at(0).closeCode, 1001);
    EXPECT_EQ(model().analysis().analysisWebSocketTask(), nullptr);

    // A result that does not decode, or none at all, shows nothing.
    for (const auto& [analysis, message] : std::vector<std::pair<std::string, std::string>>{
             {R"({"analyzed_at":"t"})", "Error parsing results"}, {"[]", "Analysis complete but data missing"}}) {
        WebSocketScript completing;
        completing.echo = false;
        completing.frames = {{false, R"({"type":"complete","analysis":)" + analysis + "}", 0s}};
        backend->scriptWebSocket("/meetings/m1/analyze/status", completing);
        complete(model().startMeetingAnalysis());
        EXPECT_EQ(model().analysisMessage.get(), message);
        EXPECT_FALSE(model().isAnalyzing.get());
        EXPECT_FALSE(model().analysisJustCompleted.get());
    }
    EXPECT_TRUE(coordinator->shownResults().empty());
}

TEST_F(MeetingAnalysisTests, AMeetingIdGoesIntoTheAnalyzePathsAsOneSegment)
{
    backend->script("POST", "/meetings/{id}/analyze", {ScriptedAnswer::json(200, R"({"status":"started"})")});
    WebSocketScript failing;
    failing.echo = false;
    failing.frames = {{false, R"({"type":"error","message":"No transcript"})", 0s}};
    backend->scriptWebSocket("/meetings/a%2F..%2Fb/analyze/status", failing);
    model().microphoneMeetingId.set("a/../b");
    model().selectedAnalysisModes.set({AnalysisMode::summary});
    complete(model().startMeetingAnalysis());
    EXPECT_EQ(model().analysisMessage.get(), "Error: No transcript");
    const auto sent = requestsTo("/meetings/a%2F..%2Fb/analyze");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameters.at("id"), "a/../b");
    EXPECT_EQ(backend->sockets().at(0).upgrade.path, "/meetings/a%2F..%2Fb/analyze/status");
}

TEST_F(MeetingAnalysisTests, AnErrorFrameShowsThePeersWordsWithTheirSecretsRedacted)
{
    model().microphoneMeetingId.set("m1");
    backend->script("POST", "/meetings/{id}/analyze", {ScriptedAnswer::json(200, R"({"status":"started"})")});
    WebSocketScript failing;
    failing.echo = false;
    failing.frames = {{false, json::write(boost::json::object{{"type", "error"}, {"message", PeerSecretEcho::text()}}), 0s}};
    backend->scriptWebSocket("/meetings/m1/analyze/status", failing);
    model().selectedAnalysisModes.set({AnalysisMode::summary});
    complete(model().startMeetingAnalysis());
    const auto shown = model().analysisMessage.get();
    EXPECT_TRUE(shown.starts_with("Error: kept-words: access_token=<redacted>")) << shown;
    EXPECT_EQ(PeerSecretEcho::secretIn(shown), std::nullopt) << shown;
}

TEST_F(MeetingAnalysisTests, AFailedStoredLoadKeepsTheRequestForTheNextOpen)
{
    backend->script("GET", "/meetings/m1/analyses/{file}", {ScriptedAnswer::json(404, "{}")});
    complete(model().viewAnalysis("m1", "a.json"));
    EXPECT_EQ(model().analysisResultLoadError.get(), "Couldn’t open this analysis. Please try again.");
    EXPECT_FALSE(model().isLoadingAnalysisResult.get());
    EXPECT_EQ(model().analysisResultRequestedFilename.get(), "a.json");
    EXPECT_TRUE(coordinator->analysisWindowController().window());
    EXPECT_FALSE(coordinator->analysisWindowController().pendingResult());
    EXPECT_EQ(MeetingAnalysis::analysisViewTargetMeetingId(
                  "a.json", std::nullopt, std::nullopt, std::nullopt, {}, {},
                  MeetingAnalysis::FailedAnalysisOpen{"a.json", "m1"}),
              "m1");
}

TEST_F(MeetingAnalysisTests, AStoredResultOfAGroupShowsItsMembersLinesInTimeOrderOrNoneWhenOneFails)
{
    backend->script("GET", "/meetings", {ScriptedAnswer::json(200, "[" + meetingRow("g", R"(,"members":[)"
        R"({"id":"a","source":"microphone","is_post_processed":true},)"
        R"({"id":"b","is_post_processed":true},{"id":"c","source":"Microphone","is_post_processed":true,"recording_part_index":1}])") + "]")});
    complete(model().loadMeetingHistory());
    scriptMeeting("a", "", R"([{"start":5,"end":6,"text":"mic late"}])");
    scriptMeeting("b", "", R"([{"start":1,"end":2,"text":"system early"}])");
    scriptMeeting("c", "", R"([{"start":3,"end":4,"text":"mic part two"}])");
    auto stored = boost::json::parse(kAnalysis).as_object();
    stored["meeting_id"] = "g";
    backend->script("GET", "/meetings/g/analyses/a.json", {ScriptedAnswer::json(200, boost::json::serialize(stored))});
    model().meetingName.set("Typed here");
    complete(model().viewAnalysis("g", "a.json"));
    ASSERT_EQ(coordinator->shownResults().size(), 1u);
    std::vector<std::string> texts;
    for (const auto& line : coordinator->shownResults()[0].transcript.value_or(std::vector<meeting::TranscriptLineDTO>{}))
        texts.push_back(line.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"system early", "mic part two", "mic late"}));
    // Not the meeting on screen: the stored details stand.
    EXPECT_EQ(coordinator->shownResults()[0].meetingName, "Stored name");
    EXPECT_EQ(coordinator->shownResults()[0].participants, (std::vector<std::string>{"Zed"}));
    EXPECT_EQ(model().analysisResultRequestedFilename.get(), std::nullopt);

    backend->script("GET", "/meetings/b", {ScriptedAnswer::json(500, "{}")});
    complete(model().viewAnalysis("g", "a.json"));
    ASSERT_EQ(coordinator->shownResults().size(), 2u);
    EXPECT_FALSE(coordinator->shownResults()[1].transcript);
    EXPECT_TRUE(requestsTo("/meetings/c").size() == 1u);
}

TEST_F(MeetingAnalysisTests, StoredAnalysesAreListedNewestFirst)
{
    backend->script("GET", "/meetings/m1/analyses",
                    {ScriptedAnswer::json(200, R"([{"timestamp":"2024-05-01T10:00:00Z","filename":"may","modes":[],"model_used":"q"},)"
                                               R"({"timestamp":"2024-06-01T10:00:00Z","filename":"june","modes":[],"model_used":"q"}])"),
                     ScriptedAnswer::json(500, "{}")});
    model().selectedMeetingId.set("m1");
    complete(model().loadAnalysisHistory("m1"));
    ASSERT_EQ(model().analysisHistory.get().size(), 2u);
    EXPECT_EQ(model().analysisHistory.get()[0].filename, "june");
    complete(model().loadAnalysisHistory("m1"));
    EXPECT_TRUE(model().analysisHistory.get().empty());
    EXPECT_FALSE(model().isLoadingAnalysisHistory.get());
}

TEST_F(MeetingAnalysisTests, ARequestedFileIsPlacedByItsMeetingTheSelectionOrTheLastFailedOpen)
{
    MeetingListItem latest;
    latest.id = "M";
    latest.analysisSummary = AnalysisSummary{1, "latest.json", "t", std::nullopt};
    const std::vector<MeetingListItem> rows{latest};
    const MeetingAnalysis::FailedAnalysisOpen failed{"f.json", "F"};
    struct Case {
        const char* name;
        const char* file;
        std::optional<std::string> requested;
        std::optional<std::string> selected;
        std::optional<std::string> expected;
    };
    for (const auto& c : {Case{"A1 the entry's latest", "latest.json", "M", "other", "M"},
                          Case{"A2 the current meeting's listed file", "listed.json", "S", "S", "S"},
                          Case{"A3 neither", "listed.json", "M", "S", std::nullopt},
                          Case{"B1 the failed open", "f.json", "", "S", "F"},
                          Case{"B2 the current meeting", "listed.json", std::nullopt, "S", "S"},
                          Case{"B3 unknown", "nowhere.json", std::nullopt, "S", std::nullopt}})
        EXPECT_EQ(MeetingAnalysis::analysisViewTargetMeetingId(c.file, c.requested, c.selected, std::nullopt,
                                                               {"listed.json", "f.json"}, rows, failed),
                  c.expected)
            << c.name;
}

} // namespace
} // namespace nuvlo::testing
