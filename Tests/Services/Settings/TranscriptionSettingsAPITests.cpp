// The dictation widget's geometry, the transcription model settings and the current transcription
// model against the stand-in backend.
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Models/RecordCodingTesting.h"
#include "Platform/JSON/DecodingError.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/CurrentTranscriptionModel.h"
#include "Services/Settings/SettingsCaches.h"
#include "Services/Settings/TranscriptionModelSettingsAPI.h"
#include "Services/Settings/TranscriptionWidgetGeometry.h"
#include "SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPath = "/settings/transcription";

// Every key, in the order the record writes them.
const std::string kRecord =
    R"({"model_unload_delay":45,"auto_paste":true,"auto_close_on_paste":false,"language":"de","selected_model":"whisper-large",)"
    R"("widget_size":[320,200],"widget_position":[10.5,20,1],"is_widget_minimized":false,"enable_push_to_talk":true,)"
    R"("push_to_talk_threshold_ms":400,"auto_retranscribe_on_stop":true,"auto_retranscribe_during_recording":false,)"
    R"("retranscribe_window_seconds":300,"auto_analyze_on_complete":true,"auto_analyze_modes":["summary","actions"],)"
    R"("auto_analyze_custom_instructions":"Be brief.","auto_analyze_timing":"after","live_transcription_by_default":false,)"
    R"("text_replacements":[{"source":"new york","replacement":"New York"}]})";

TranscriptionSettings decoded(const std::string& record) { return json::decodeJSON<TranscriptionSettings>(record); }

class TranscriptionWidgetGeometryTests : public SettingsAPITest {
protected:
    void SetUp() override { markBackendAvailable(); }
    std::vector<RecordedRequest> puts() const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : requestsTo(kPath))
            if (request.method == "PUT")
                found.push_back(request);
        return found;
    }
};

TEST_F(TranscriptionWidgetGeometryTests, EachUpdateWritesBackTheWholeRecordWithItsOneChange)
{
    backend->script("GET", kPath, {ScriptedAnswer::json(200, envelope(kRecord))});
    backend->script("PUT", kPath, {ScriptedAnswer::json(200, "{}")});
    struct Case {
        std::function<boost::asio::awaitable<void>()> update;
        std::string sent;
    };
    APIClient& c = client();
    const std::vector<Case> cases = {
        {[&c] { return updateTranscriptionWidgetSize(c, 400.7, 300.2); },
         replaced(kRecord, R"("widget_size":[320,200])", R"("widget_size":[400,300])")},
        {[&c] { return updateTranscriptionWidgetPosition(c, 120.5, 88.25, 2); },
         replaced(kRecord, R"("widget_position":[10.5,20,1])", R"("widget_position":[120.5,88.25,2])")},
        {[&c] { return updateTranscriptionWidgetMinimizedState(c, true); },
         replaced(kRecord, R"("is_widget_minimized":false)", R"("is_widget_minimized":true)")},
    };
    for (const auto& [update, sent] : cases) {
        run(update()).value();
        ASSERT_FALSE(puts().empty());
        EXPECT_EQ(puts().back().body, sent);
        EXPECT_EQ(client().settingsCaches().cachedTranscriptionSettings.get(), decoded(sent));
    }
}

TEST_F(TranscriptionWidgetGeometryTests, AbsentGeometryStaysAbsent)
{
    const auto bare = replaced(replaced(kRecord, R"("widget_size":[320,200],)"), R"("widget_position":[10.5,20,1],)");
    backend->script("GET", kPath, {ScriptedAnswer::json(200, envelope(bare))});
    backend->script("PUT", kPath, {ScriptedAnswer::json(200, "{}")});
    run(updateTranscriptionWidgetMinimizedState(client(), true)).value();
    run(updateTranscriptionWidgetSize(client(), 10, 20)).value();
    ASSERT_EQ(puts().size(), 2u);
    EXPECT_EQ(puts()[0].body, replaced(bare, R"("is_widget_minimized":false)", R"("is_widget_minimized":true)"));
    EXPECT_EQ(puts()[1].body.find("widget_position"), std::string::npos);
    EXPECT_NE(puts()[1].body.find(R"("widget_size":[10,20])"), std::string::npos);
}

TEST_F(TranscriptionWidgetGeometryTests, AFailedWriteLeavesTheRecordAsRead)
{
    backend->script("GET", kPath, {ScriptedAnswer::json(200, envelope(kRecord))});
    backend->script("PUT", kPath, {ScriptedAnswer::json(500, "{}")});
    EXPECT_EQ(failure(run(updateTranscriptionWidgetSize(client(), 900, 700))), "The Nuvlo backend returned an error (HTTP 500).");
    EXPECT_EQ(client().settingsCaches().cachedTranscriptionSettings.get(), decoded(kRecord));
}

TEST_F(TranscriptionWidgetGeometryTests, AFailedReadChangesNothing)
{
    backend->script("GET", kPath, {ScriptedAnswer::json(404, "{}"), ScriptedAnswer::json(200, envelope(R"({"language":"en"})"))});
    EXPECT_EQ(failure(run(updateTranscriptionWidgetMinimizedState(client(), true))),
              "The Nuvlo backend returned an error (HTTP 404).");
    EXPECT_TRUE(run(updateTranscriptionWidgetMinimizedState(client(), true)).failureAs<json::DecodingError>());
    EXPECT_TRUE(puts().empty());
    EXPECT_FALSE(client().settingsCaches().cachedTranscriptionSettings.get()) << "an empty cache stays empty";
}

TEST_F(TranscriptionWidgetGeometryTests, GeometryThatCannotBeStoredFailsBeforeAnyRequest)
{
    client().settingsCaches().cachedTranscriptionSettings.replace(decoded(kRecord));
    const double huge = std::ldexp(1.0, 63);
    for (const auto& [width, height] : std::vector<std::pair<double, double>>{
             {std::nan(""), 10}, {10, std::numeric_limits<double>::infinity()}, {huge, 10}, {10, -huge * 2}})
        EXPECT_TRUE(run(updateTranscriptionWidgetSize(client(), width, height)).failureAs<std::invalid_argument>())
            << width << " × " << height;
    for (const double coordinate : {std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_TRUE(run(updateTranscriptionWidgetPosition(client(), 1, coordinate, 1)).failureAs<std::invalid_argument>());
    EXPECT_TRUE(requestsTo(kPath).empty());
    EXPECT_EQ(client().settingsCaches().cachedTranscriptionSettings.get(), decoded(kRecord));
}

// A resize, a move and a minimise in quick succession: each reads after the previous one wrote.
TEST_F(TranscriptionWidgetGeometryTests, UpdatesTakeTurnsInCallOrder)
{
    backend->script("GET", kPath, {ScriptedAnswer::json(200, envelope(kRecord)).after(300ms)});
    backend->script("PUT", kPath, {ScriptedAnswer::json(200, "{}").after(200ms)});
    StartedTask<void> resize(updateTranscriptionWidgetSize(client(), 500, 400));
    StartedTask<void> move(updateTranscriptionWidgetPosition(client(), 5, 6, 2));
    run(updateTranscriptionWidgetMinimizedState(client(), true)).value();
    ASSERT_TRUE(resize.done() && move.done());
    resize.value();
    move.value();

    std::vector<std::string> order;
    for (const auto& request : requestsTo(kPath))
        order.push_back(request.method);
    EXPECT_EQ(order, (std::vector<std::string>{"GET", "PUT", "GET", "PUT", "GET", "PUT"}));
    ASSERT_EQ(puts().size(), 3u);
    EXPECT_NE(puts()[0].body.find(R"("widget_size":[500,400])"), std::string::npos);
    EXPECT_NE(puts()[1].body.find(R"("widget_position":[5,6,2])"), std::string::npos);
    EXPECT_NE(puts()[2].body.find(R"("is_widget_minimized":true)"), std::string::npos);
    EXPECT_TRUE(client().settingsCaches().cachedTranscriptionSettings.get()->isWidgetMinimized);
}

// Against the backend's own resource, answered at once: three updates started together each
// read what the previous one wrote, so the stored record ends with all three changes.
TEST_F(TranscriptionWidgetGeometryTests, UpdatesStartedTogetherLoseNoChange)
{
    backend->seedSettings(kPath, kRecord);
    StartedTask<void> resize(updateTranscriptionWidgetSize(client(), 500, 400));
    StartedTask<void> move(updateTranscriptionWidgetPosition(client(), 5, 6, 2));
    run(updateTranscriptionWidgetMinimizedState(client(), true)).value();
    ASSERT_TRUE(resize.done() && move.done());
    resize.value();
    move.value();

    const auto stored = decoded(backend->settings(kPath).value());
    EXPECT_EQ(stored.widgetSize, (WidgetSize{500, 400}));
    EXPECT_EQ(stored.widgetPosition, (WidgetPosition{5, 6, 2}));
    EXPECT_TRUE(stored.isWidgetMinimized);
    EXPECT_EQ(client().settingsCaches().cachedTranscriptionSettings.get(), stored);
}

using TranscriptionModelSettingsTests = SettingsAPITest;

TEST_F(TranscriptionModelSettingsTests, ModelsListAndToggleDecodeTheirAnswers)
{
    markBackendAvailable();
    const std::string models =
        R"({"status":"ok","models":[{"id":"w","name":"W","display_name":"Whisper","provider":"local","is_api_model":false}],)"
        R"("api_transcription_models_enabled":true,"current_model":"w"})";
    backend->script("GET", "/settings/api_models/transcription",
                    {ScriptedAnswer::json(200, models),
                     ScriptedAnswer::json(200, replaced(models, R"(,"current_model":"w")")),
                     ScriptedAnswer::json(200, replaced(models, R"("display_name":"Whisper",)"))});
    backend->script("PUT", "/settings/api_models/transcription/toggle",
                    {ScriptedAnswer::json(200, R"({"status":"ok","api_transcription_models_enabled":false,"providers_enabled":{"openai":false}})")});
    const auto listed = run(getApiTranscriptionModels(client())).value();
    EXPECT_FALSE(listed.providers);
    ASSERT_EQ(listed.models.size(), 1u);
    EXPECT_FALSE(listed.models[0].description);
    EXPECT_TRUE(run(getApiTranscriptionModels(client())).failureAs<json::DecodingError>());
    EXPECT_TRUE(run(getApiTranscriptionModels(client())).failureAs<json::DecodingError>());
    EXPECT_EQ(run(toggleApiTranscriptionModels(client(), false)).value().providersEnabled.at("openai"), false);
    EXPECT_EQ(requestsTo("/settings/api_models/transcription/toggle")[0].body, R"({"enabled":false})");
}

TEST_F(TranscriptionModelSettingsTests, ASwapWritesTheModelIntoAFilledCacheOnly)
{
    markBackendAvailable();
    const std::string path = "/settings/transcription/model/swap";
    backend->script("POST", path,
                    {ScriptedAnswer::json(200, R"({"model_id":"parakeet","loaded":true,"service_kind":"local","elapsed_ms":12,"no_op":false})"),
                     ScriptedAnswer::json(200, R"({"model_id":"parakeet","loaded":false,"service_kind":"local","elapsed_ms":0,"no_op":true,"activation_status":"pending"})"),
                     ScriptedAnswer::json(409, R"({"detail":"busy"})")});
    auto& cache = client().settingsCaches().cachedTranscriptionSettings;
    EXPECT_EQ(run(swapTranscriptionModel(client(), "parakeet")).value().elapsedMs, 12);
    EXPECT_FALSE(cache.get()) << "an empty cache stays empty";

    cache.replace(decoded(kRecord));
    EXPECT_EQ(run(swapTranscriptionModel(client(), "parakeet")).value().activationStatus, "pending");
    auto expected = decoded(kRecord);
    expected.selectedModel = "parakeet";
    EXPECT_EQ(cache.get(), expected) << "written although the backend changed nothing";

    cache.replace(decoded(kRecord));
    EXPECT_EQ(failure(run(swapTranscriptionModel(client(), "other"))), "The Nuvlo backend returned an error (HTTP 409).");
    EXPECT_EQ(cache.get(), decoded(kRecord));
    EXPECT_EQ(requestsTo(path)[0].body, R"({"model_id":"parakeet"})");
}

TEST_F(TranscriptionModelSettingsTests, ProvidersAndModelIdsStayInsideTheirPath)
{
    markBackendAvailable();
    run(updateTranscriptionProvider(client(), "x/y", true));
    run(updateTranscriptionApiModel(client(), "openai", "org/m", true, false));
    EXPECT_EQ(failure(run(updateTranscriptionApiModel(client(), "openai", "org/../m", true, false))),
              "Could not build a valid request URL.");
    EXPECT_EQ(failure(run(updateTranscriptionProvider(client(), "..", true))), "Could not build a valid request URL.");
    std::vector<std::string> sent;
    for (const auto& request : backend->requests())
        if (request.method == "PUT")
            sent.push_back(request.target + " " + request.body);
    EXPECT_EQ(sent, (std::vector<std::string>{
                        R"(/settings/api_models/transcription/providers/x%2Fy {"enabled":true})",
                        R"(/settings/api_models/transcription/openai/org/m {"enabled":true,"set_as_default":false})"}));
}

using CurrentTranscriptionModelTests = SettingsAPITest;

TEST_F(CurrentTranscriptionModelTests, ReadsTheModelInUseWhateverTheKeyStyle)
{
    const std::string snake =
        R"({"status":"ok","settings":{"persistence_duration":300,"vision_model":"v","language_model":"l","reasoning_model":"r",)"
        R"("transcription_model":"whisper","use_api_models":false,"close_assistant_session_on_insert":true}})";
    const std::string camel =
        R"({"status":"ok","settings":{"persistenceDuration":300,"visionModel":"v","languageModel":"l","reasoningModel":"r",)"
        R"("transcriptionModel":"parakeet","useApiModels":false,"closeAssistantSessionOnInsert":true,"keepLoadedWhileWindowOpen":true}})";
    backend->script("GET", "/settings/models",
                    {ScriptedAnswer::json(200, snake), ScriptedAnswer::json(200, camel),
                     ScriptedAnswer::json(200, replaced(snake, R"(,"close_assistant_session_on_insert":true)"))});
    EXPECT_EQ(run(getCurrentTranscriptionModel(client())).value(), "whisper");
    EXPECT_EQ(run(getCurrentTranscriptionModel(client())).value(), "parakeet");
    EXPECT_TRUE(run(getCurrentTranscriptionModel(client())).failureAs<json::DecodingError>());
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "❌ Failed fetching current transcription model: settings.closeAssistantSessionOnInsert: No value "
                            "associated with this key.");
}

} // namespace
} // namespace nuvlo::testing
