// The dictation history pane, played as the page against the stand-in: the list and its rows, the
// debounced search, playback in virtual time, re-transcription with progress from /ws, deletion,
// and the two places where only the newest request may act on what it fetched.
#include <algorithm>

#include <boost/url/parse.hpp>

#include "SettingsShellTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Settings/Transcription/TranscriptionHistoryViewModel.h"
#include "Support/WAVFixture.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view historyBridge = "nuvloTranscriptionHistoryBridge";
constexpr std::string_view historyPage = "nuvloTranscriptionHistory";
constexpr const char* listPath = "/transcription/history";

boost::json::object historyRow(const std::string& id, boost::json::object extra = {})
{
    boost::json::object row{{"id", id},
                            {"timestamp", "2024-05-06T10:00:00Z"},
                            {"transcription_text", "text of " + id},
                            {"model_name", "whisper"},
                            {"audio_file_path", "/audio/" + id + ".wav"},
                            {"language", "en"},
                            {"was_edited", false}};
    for (auto& [key, value] : extra)
        row[key] = value;
    return row;
}

ScriptedAnswer historyList(std::vector<boost::json::object> rows)
{
    boost::json::array list;
    for (auto& row : rows)
        list.push_back(std::move(row));
    return ScriptedAnswer::json(200, json::write(boost::json::object{{"success", true}, {"transcriptions", std::move(list)}}));
}

std::vector<std::string> rowIds(const boost::json::object& state)
{
    std::vector<std::string> ids;
    for (const auto& row : state.at("transcriptions").as_array())
        ids.emplace_back(row.at("id").as_string());
    return ids;
}

class TranscriptionHistoryPane : public SettingsShellTest {
protected:
    TranscriptionHistoryPane() { shell().show(); }

    void request(boost::json::object body)
    {
        post(historyBridge, std::move(body));
        drive();
    }

    // Opens the pane on `rows` and drops what the load sent.
    void openWith(std::vector<boost::json::object> rows)
    {
        backend->script("GET", listPath, {historyList(std::move(rows))});
        ready(historyBridge);
        settleSnapshots();
        events();
    }

    // Lets the 150 ms snapshot debounce run out.
    void settleSnapshots()
    {
        drive();
        env.fastForwardBy(200ms);
        drive();
    }

    std::vector<boost::json::object> events() { return takeEvents(historyPage); }

    static std::vector<boost::json::object> ofType(const std::vector<boost::json::object>& events, std::string_view type)
    {
        std::vector<boost::json::object> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                     [type](const boost::json::object& event) { return event.at("type").as_string() == type; });
        return found;
    }

    static boost::json::object reply(const std::string& requestId, const std::string& status,
                                     std::optional<std::string> message = std::nullopt)
    {
        boost::json::object result{{"type", "intentResult"}, {"requestId", requestId}, {"status", status}};
        if (message)
            result["message"] = *message;
        return result;
    }

    // The query items of the latest request to `path`, decoded, in order.
    std::vector<std::pair<std::string, std::string>> queryOfLatest(const std::string& path) const
    {
        const auto requests = requestsTo(path);
        EXPECT_FALSE(requests.empty()) << path;
        std::vector<std::pair<std::string, std::string>> items;
        if (requests.empty())
            return items;
        for (const auto& param : boost::urls::parse_relative_ref(requests.back().target).value().params())
            items.emplace_back(param.key, param.value);
        return items;
    }

    void connectSocket()
    {
        eventSocket()->connect();
        ASSERT_TRUE(env.runUntil([&] { return eventSocket()->isConnected.get() && !backend->sockets().empty(); }));
        const auto marked = [&] {
            const auto sockets = backend->sockets();
            return !sockets.empty() && std::ranges::any_of(sockets.back().frames, [](const RecordedFrame& frame) {
                return frame.data == "history-marker";
            });
        };
        eventSocket()->sendMessage("history-marker");
        ASSERT_TRUE(env.runUntil(marked));
    }

    void progressFrame(boost::json::object data)
    {
        backend->sendToSockets({false, json::write(boost::json::object{{"event", "transcription_progress"}, {"data", std::move(data)}}), {}});
        drive();
    }
};

TEST_F(TranscriptionHistoryPane, ReadyLoadsTheWeekAndSendsRowsAsThePageShowsThem)
{
    backend->script("GET", listPath,
                    {historyList({historyRow("r1", {{"status", "completed"}, {"was_edited", true}, {"edited_text", "fixed"},
                                                    {"duration_seconds", 59.9}, {"last_transcribed_at", "2024-05-06T10:00:00Z"}}),
                                  historyRow("r2", {{"status", "pending"}, {"edited_text", "not shown"}, {"duration_seconds", 3725},
                                                    {"last_transcribed_at", "not a time"}}),
                                  historyRow("r3", {{"status", "weird"}, {"error_message", "boom"}}),
                                  historyRow("r4", {{"status", "failed"}}), historyRow("r5")})});
    ready(historyBridge);
    drive();
    const auto sent = events();

    ASSERT_EQ(requestsTo(listPath).size(), 1u);
    EXPECT_EQ(requestsTo(listPath)[0].target, "/transcription/history?limit=50&days=7");
    ASSERT_EQ(sent.size(), 1u);
    const auto& init = sent[0];
    EXPECT_EQ(init.at("type"), "init");
    EXPECT_EQ(init.at("protocolVersion"), 1);
    EXPECT_EQ(init.at("timeFrameOptions"), json::parse(R"([{"id":"day","label":"24 Hours"},{"id":"week","label":"7 Days"},
        {"id":"month","label":"30 Days"},{"id":"all","label":"All Time"}])"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : init)
        keys.emplace_back(key);
    std::ranges::sort(keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"activeRetranscriptionId", "availableRetranscriptionModels", "currentGlobalTranscriptionModelId",
                                              "currentlyPlayingId", "error", "isLoading", "protocolVersion",
                                              "retranscriptionProgressFraction", "retranscriptionProgressMessage", "searchText",
                                              "timeFrameId", "timeFrameOptions", "transcriptions", "type"}));
    EXPECT_EQ(init.at("timeFrameId"), "week");
    EXPECT_EQ(init.at("isLoading"), false);
    EXPECT_TRUE(init.at("error").is_null());

    const auto& rows = init.at("transcriptions").as_array();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].as_object(), (boost::json::object{{"id", "r1"},
                                                        {"formattedDate", rows[0].at("formattedDate")},
                                                        {"formattedLastTranscribedDate", nullptr},
                                                        {"formattedDuration", "0:59"},
                                                        {"displayText", "fixed"},
                                                        {"modelName", "whisper"},
                                                        {"status", "complete"},
                                                        {"errorMessage", nullptr}}));
    const std::vector<std::tuple<std::string, std::string, std::string, boost::json::value>> shown = {
        {"pending", "62:05", "text of r2", "not a time"},
        {"complete", "Unknown", "text of r3", nullptr},
        {"failed", "Unknown", "text of r4", nullptr},
        {"complete", "Unknown", "text of r5", nullptr},
    };
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& row = rows[i + 1].as_object();
        const auto& [status, duration, text, last] = shown[i];
        EXPECT_EQ(row.at("status"), status.c_str()) << i;
        EXPECT_EQ(row.at("formattedDuration"), duration.c_str()) << i;
        EXPECT_EQ(row.at("displayText"), text.c_str()) << i;
        EXPECT_EQ(row.at("formattedLastTranscribedDate"), last) << i;
    }
    EXPECT_EQ(rows[2].at("errorMessage"), "boom");
}

TEST_F(TranscriptionHistoryPane, TheStandInOpensThePaneOnAnEmptyHistory)
{
    ready(historyBridge);
    drive();
    const auto sent = events();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].at("type"), "init");
    EXPECT_TRUE(sent[0].at("error").is_null());
    EXPECT_TRUE(sent[0].at("transcriptions").as_array().empty());
}

TEST_F(TranscriptionHistoryPane, SearchRepliesAtOnceAndSendsOneDebouncedQueryThatKeepsItsCharacters)
{
    openWith({historyRow("r1")});
    backend->script("GET", "/transcription/search", {historyList({historyRow("found")})});
    for (const auto* text : {"a", "a+b", "a+b&c=#"}) {
        post(historyBridge, {{"type", "requestSetSearchText"}, {"requestId", text}, {"text", text}});
        EXPECT_EQ(events(), (std::vector<boost::json::object>{reply(text, "success")})) << text;
        env.fastForwardBy(100ms);
    }
    EXPECT_TRUE(requestsTo("/transcription/search").empty());
    settleSnapshots();
    env.fastForwardBy(300ms);
    settleSnapshots();

    ASSERT_EQ(requestsTo("/transcription/search").size(), 1u);
    EXPECT_EQ(queryOfLatest("/transcription/search"),
              (std::vector<std::pair<std::string, std::string>>{{"query", "a+b&c=#"}, {"days", "7"}, {"limit", "50"}}));
    const auto snapshots = ofType(events(), "snapshot");
    ASSERT_FALSE(snapshots.empty());
    EXPECT_EQ(rowIds(snapshots.back()), std::vector<std::string>{"found"});
    EXPECT_EQ(snapshots.back().at("searchText"), "a+b&c=#");

    backend->script("GET", listPath, {historyList({historyRow("r1")})});
    request({{"type", "requestSetTimeFrame"}, {"requestId", "t"}, {"timeFrameId", "all"}});
    EXPECT_EQ(queryOfLatest("/transcription/search"),
              (std::vector<std::pair<std::string, std::string>>{{"query", "a+b&c=#"}, {"limit", "50"}}));

    const auto listed = requestsTo(listPath).size();
    request({{"type", "requestSetSearchText"}, {"requestId", "s"}, {"text", ""}});
    env.fastForwardBy(400ms);
    settleSnapshots();
    ASSERT_EQ(requestsTo(listPath).size(), listed + 1);
    EXPECT_EQ(requestsTo(listPath).back().target, "/transcription/history?limit=50");
}

TEST_F(TranscriptionHistoryPane, AnUnknownTimeFrameIsRefusedAndChangesNothing)
{
    openWith({historyRow("r1")});
    request({{"type", "requestSetTimeFrame"}, {"requestId", "t1"}, {"timeFrameId", "week "}});
    EXPECT_EQ(events(), (std::vector<boost::json::object>{reply("t1", "error", "Unrecognized time frame.")}));
    request({{"type", "requestStopAudio"}, {"requestId", "s1"}});
    const auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].at("timeFrameId"), "week");
    EXPECT_EQ(sent[1], reply("s1", "success"));
}

TEST_F(TranscriptionHistoryPane, FailedLoadsKeepTheRowsAndShowTheirTextWhileTheRequestSucceeds)
{
    openWith({historyRow("r1")});
    const std::vector<std::pair<ScriptedAnswer, std::string>> cases = {
        {ScriptedAnswer::json(200, R"({"success":false,"transcriptions":[]})"), "Unknown error occurred"},
        {ScriptedAnswer::json(200, R"({"success":false,"transcriptions":[],"error":"index busy"})"), "index busy"},
        {ScriptedAnswer::json(500, "{}"), "Failed to load transcriptions: The Nuvlo backend returned an error (HTTP 500)."},
        {ScriptedAnswer::json(200, R"({"success":true,"transcriptions":[{"id":"x"}]})"), "Failed to load transcriptions: "},
    };
    for (const auto& [answer, text] : cases) {
        backend->script("GET", listPath, {answer});
        request({{"type", "requestSetTimeFrame"}, {"requestId", "t"}, {"timeFrameId", "month"}});
        const auto sent = events();
        ASSERT_EQ(sent.size(), 2u) << text;
        EXPECT_EQ(rowIds(sent[0]), std::vector<std::string>{"r1"}) << text;
        EXPECT_EQ(std::string(sent[0].at("error").as_string()).substr(0, text.size()), text);
        EXPECT_EQ(sent[1], reply("t", "success"));
    }
    EXPECT_EQ(requestsTo(listPath).back().target, "/transcription/history?limit=50&days=30");

    backend->script("GET", "/transcription/search", {ScriptedAnswer::json(503, "{}")});
    request({{"type", "requestSetSearchText"}, {"requestId", "s"}, {"text", "x"}});
    env.fastForwardBy(400ms);
    settleSnapshots();
    const auto snapshots = ofType(events(), "snapshot");
    ASSERT_FALSE(snapshots.empty());
    EXPECT_EQ(snapshots.back().at("error"), "Search failed: The Nuvlo backend returned an error (HTTP 503).");
    EXPECT_EQ(rowIds(snapshots.back()), std::vector<std::string>{"r1"});
}

TEST_F(TranscriptionHistoryPane, PlaybackReportsEveryQuarterSecondUntilTheEndAndThenClears)
{
    openWith({historyRow("r1"), historyRow("r2")});
    backend->script("GET", "/transcription/audio/r1", {ScriptedAnswer::text(200, wavBytes(1.0))});
    request({{"type", "requestPlayAudio"}, {"requestId", "p1"}, {"transcriptionId", "r1"}});
    auto sent = events();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[sent.size() - 2].at("currentlyPlayingId"), "r1");
    EXPECT_EQ(sent.back(), reply("p1", "success"));

    request({{"type", "requestSeekAudio"}, {"transcriptionId", "r2"}, {"seconds", 0.5}});
    env.fastForwardBy(3s);
    settleSnapshots();
    for (const auto& event : events())
        sent.push_back(event);

    std::vector<double> positions;
    for (const auto& progress : ofType(sent, "playbackProgress")) {
        EXPECT_EQ(progress.at("transcriptionId"), "r1");
        EXPECT_EQ(progress.at("durationSeconds"), 1.0);
        positions.push_back(progress.at("positionSeconds").to_number<double>());
    }
    EXPECT_EQ(positions, (std::vector<double>{0, 0.25, 0.5, 0.75})) << "a seek for another record moves nothing";
    const auto last = std::ranges::find_if(sent.rbegin(), sent.rend(), [](const boost::json::object& event) {
        return event.at("type") != "snapshot";
    });
    EXPECT_EQ(last->at("type"), "playbackProgress") << "nothing is reported after the end";
    EXPECT_TRUE(ofType(sent, "snapshot").back().at("currentlyPlayingId").is_null());
    EXPECT_EQ(platform->audioPlayers->players().size(), 1u);
}

TEST_F(TranscriptionHistoryPane, PlaybackFailuresClearThePlayingRowAndSaySo)
{
    openWith({historyRow("r1")});
    const std::vector<std::tuple<ScriptedAnswer, bool, std::string>> cases = {
        {ScriptedAnswer::json(404, "{}"), false, "Failed to play audio: The Nuvlo backend returned an error (HTTP 404)."},
        {ScriptedAnswer::text(200, "no audio here"), false, "Failed to play audio: "},
        {ScriptedAnswer::text(200, wavBytes(1.0)), true, "Failed to play audio."},
    };
    for (const auto& [answer, refuses, text] : cases) {
        backend->script("GET", "/transcription/audio/r1", {answer});
        platform->audioPlayers->setRefusesPlay(refuses);
        request({{"type", "requestPlayAudio"}, {"requestId", "p"}, {"transcriptionId", "r1"}});
        const auto sent = events();
        ASSERT_EQ(sent.size(), 2u) << text;
        EXPECT_TRUE(sent[0].at("currentlyPlayingId").is_null()) << text;
        EXPECT_EQ(sent[1].at("status"), "error");
        const std::string message(sent[1].at("message").as_string());
        EXPECT_EQ(message.substr(0, text.size()), text);
        EXPECT_GT(message.size(), text == "Failed to play audio: " ? text.size() : 0u) << "the decoder's text follows";
    }
    EXPECT_TRUE(ofType(events(), "playbackProgress").empty());
}

TEST_F(TranscriptionHistoryPane, SeeksStayInsideTheRecording)
{
    auto viewModel = TranscriptionHistoryViewModel::make(client(), eventSocket());
    std::vector<TranscriptionHistoryViewModel::PlaybackProgress> reports;
    viewModel->onPlaybackProgress = [&reports](const auto& progress) { reports.push_back(progress); };
    backend->script("GET", "/transcription/audio/r1", {ScriptedAnswer::text(200, wavBytes(1.0))});
    TranscriptionRecord record;
    record.id = "r1";
    viewModel->seekAudio(0.5);
    EXPECT_TRUE(reports.empty()) << "nothing plays";
    ASSERT_TRUE(run(viewModel->playAudio(record)).value());
    reports.clear();
    for (const double seconds : {-3.0, 99.0, 0.4})
        viewModel->seekAudio(seconds);
    EXPECT_EQ(reports, (std::vector<TranscriptionHistoryViewModel::PlaybackProgress>{{"r1", 0, 1}, {"r1", 1, 1}, {"r1", 0.4, 1}}));
    viewModel->stopAudio();
}

TEST_F(TranscriptionHistoryPane, RetranscriptionFollowsSocketProgressThenReloadsAndClears)
{
    openWith({historyRow("r1")});
    connectSocket();
    auto slow = ScriptedAnswer::json(200, R"({"success":true,"text":"new"})");
    slow.delay = 2s;
    backend->script("POST", "/transcription/r1/retranscribe", {std::move(slow), ScriptedAnswer::json(200, R"({"success":false,"error":"busy"})")});
    backend->script("GET", listPath, {historyList({historyRow("r1", {{"transcription_text", "new"}})})});
    const auto listed = requestsTo(listPath).size();

    request({{"type", "requestRetranscribe"}, {"requestId", "x1"}, {"transcriptionId", "r1"}});
    settleSnapshots();
    auto snapshot = ofType(events(), "snapshot").back();
    EXPECT_EQ(snapshot.at("activeRetranscriptionId"), "r1");
    EXPECT_EQ(snapshot.at("retranscriptionProgressMessage"), "Preparing retranscription...");

    const std::vector<std::tuple<boost::json::object, double, std::string>> frames = {
        {{{"stage_progress", 1.7}, {"message", "Decoding"}}, 1.0, "Decoding"},
        {{{"current_time_seconds", 5}, {"audio_duration_seconds", 0}, {"message", ""}}, 1.0, "Decoding"},
        {{{"current_time_seconds", 5}, {"audio_duration_seconds", 20}}, 0.25, "Decoding"},
    };
    for (const auto& [data, fraction, message] : frames) {
        progressFrame(data);
        settleSnapshots();
        const auto snapshots = ofType(events(), "snapshot");
        if (!snapshots.empty())
            snapshot = snapshots.back();
        EXPECT_EQ(snapshot.at("retranscriptionProgressFraction"), fraction) << json::write(data);
        EXPECT_EQ(snapshot.at("retranscriptionProgressMessage"), message.c_str()) << json::write(data);
    }

    env.fastForwardBy(2s);
    settleSnapshots();
    auto sent = events();
    const auto answered = std::ranges::find(sent, reply("x1", "success"));
    ASSERT_NE(answered, sent.end());
    ASSERT_NE(answered, sent.begin());
    const auto& after = *(answered - 1);
    EXPECT_EQ(after.at("type"), "snapshot");
    EXPECT_TRUE(after.at("activeRetranscriptionId").is_null());
    EXPECT_TRUE(after.at("retranscriptionProgressFraction").is_null());
    EXPECT_EQ(after.at("transcriptions").as_array()[0].at("displayText"), "new");
    EXPECT_EQ(requestsTo(listPath).size(), listed + 1);
    EXPECT_EQ(json::parse(requestsTo("/transcription/r1/retranscribe")[0].body), boost::json::object{});

    progressFrame({{"stage_progress", 0.5}});
    settleSnapshots();
    EXPECT_TRUE(events().empty()) << "progress without a running re-transcription changes nothing";

    request({{"type", "requestRetranscribe"}, {"requestId", "x2"}, {"transcriptionId", "r1"}, {"modelId", "m1"}});
    sent = events();
    EXPECT_EQ(json::parse(requestsTo("/transcription/r1/retranscribe")[1].body), (boost::json::object{{"model_id", "m1"}}));
    EXPECT_EQ(sent.back(), reply("x2", "error", "busy"));
}

TEST_F(TranscriptionHistoryPane, DeletingRemovesEveryRowOfThatIdWithoutAReload)
{
    openWith({historyRow("r1"), historyRow("r2"), historyRow("r1")});
    backend->script("DELETE", "/transcription/r1", {ScriptedAnswer::json(200, "{}")});
    const auto listed = requestsTo(listPath).size();
    request({{"type", "requestDeleteTranscription"}, {"requestId", "d1"}, {"transcriptionId", "r1"}});
    auto sent = events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(rowIds(sent[0]), std::vector<std::string>{"r2"});
    EXPECT_EQ(sent[1], reply("d1", "success"));
    EXPECT_EQ(requestsTo(listPath).size(), listed);

    request({{"type", "requestDeleteTranscription"}, {"requestId", "d2"}, {"transcriptionId", "r1"}});
    EXPECT_EQ(events(), (std::vector<boost::json::object>{reply("d2", "error", "This transcription is no longer available.")}));
    EXPECT_EQ(requestsTo("/transcription/r1").size(), 1u);
}

TEST_F(TranscriptionHistoryPane, OnlyTheLastPlayRequestPlays)
{
    openWith({historyRow("A"), historyRow("B")});
    backend->script("GET", "/transcription/audio/A", {ScriptedAnswer::text(200, wavBytes(1.0)).after(2s)});
    backend->script("GET", "/transcription/audio/B", {ScriptedAnswer::text(200, wavBytes(1.0, 16000))});
    post(historyBridge, {{"type", "requestPlayAudio"}, {"requestId", "pA"}, {"transcriptionId", "A"}});
    request({{"type", "requestPlayAudio"}, {"requestId", "pB"}, {"transcriptionId", "B"}});
    env.fastForwardBy(3s);
    settleSnapshots();
    const auto sent = events();

    const auto players = platform->audioPlayers->players();
    ASSERT_EQ(players.size(), 1u) << "the late audio of A makes no player";
    EXPECT_EQ(players[0]->bytes(), wavBytes(1.0, 16000));
    const auto progress = ofType(sent, "playbackProgress");
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_TRUE(std::ranges::all_of(progress, [](const auto& event) { return event.at("transcriptionId") == "B"; }));
    const auto results = ofType(sent, "intentResult");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], reply("pB", "success"));
    EXPECT_EQ(results[1].at("requestId"), "pA");
    for (const auto& snapshot : ofType(sent, "snapshot"))
        EXPECT_TRUE(snapshot.at("error").is_null());
}

TEST_F(TranscriptionHistoryPane, ASlowSearchNeverReplacesTheListOfANewerOne)
{
    openWith({historyRow("r1")});
    backend->handle("GET", "/transcription/search", [](const RecordedRequest& request) {
        const bool first = request.target.find("query=a&") != std::string::npos;
        auto answer = historyList({historyRow(first ? "for-a" : "for-ab")});
        if (first)
            answer.delay = 3s;
        return answer;
    });
    // A slow load of another time frame, overtaken by the search too.
    backend->script("GET", listPath, {historyList({historyRow("for-day")}).after(5s)});
    post(historyBridge, {{"type", "requestSetTimeFrame"}, {"requestId", "t"}, {"timeFrameId", "day"}});
    request({{"type", "requestSetSearchText"}, {"requestId", "s1"}, {"text", "a"}});
    env.fastForwardBy(400ms);
    request({{"type", "requestSetSearchText"}, {"requestId", "s2"}, {"text", "ab"}});
    env.fastForwardBy(6s);
    settleSnapshots();

    EXPECT_EQ(requestsTo("/transcription/search").size(), 2u);
    const auto snapshots = ofType(events(), "snapshot");
    ASSERT_FALSE(snapshots.empty());
    EXPECT_EQ(rowIds(snapshots.back()), std::vector<std::string>{"for-ab"});
    EXPECT_EQ(snapshots.back().at("isLoading"), false);
    for (const auto& snapshot : snapshots) {
        EXPECT_TRUE(snapshot.at("error").is_null()) << json::write(snapshot);
        EXPECT_NE(rowIds(snapshot), std::vector<std::string>{"for-a"});
    }
}

TEST_F(TranscriptionHistoryPane, MalformedRequestsAreNotAnswered)
{
    openWith({historyRow("r1")});
    const std::vector<boost::json::object> bodies = {
        {{"type", "reactReady"}, {"protocolVersion", 2}},
        {{"type", "requestSetTimeFrame"}, {"requestId", 5}, {"timeFrameId", "day"}},
        {{"type", "requestSetSearchText"}, {"requestId", "r"}},
        {{"type", "requestPlayAudio"}, {"requestId", "r"}},
        {{"type", "requestStopAudio"}},
        {{"type", "requestSeekAudio"}, {"transcriptionId", "r1"}, {"seconds", -1}},
        {{"type", "requestSeekAudio"}, {"transcriptionId", ""}, {"seconds", 0}},
        {{"type", "requestRetranscribe"}, {"transcriptionId", "r1"}},
        {{"type", "requestDeleteTranscription"}, {"requestId", "r"}, {"transcriptionId", 1}},
        {{"type", "requestDeleteTranscriptions"}, {"requestId", "r"}, {"transcriptionId", "r1"}},
        {{"requestId", "r"}},
    };
    for (const auto& body : bodies)
        post(historyBridge, body);
    settleSnapshots();
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(requestsTo("/transcription/r1").empty());
}

} // namespace
} // namespace nuvlo::testing
