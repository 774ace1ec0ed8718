// The models pane through the settings page: its load and init, the provider order, the
// debounced snapshots, the download log lines, the intents with their answers, and the delete
// confirmation on the settings window.
#include "../SettingsShellTest.h"

#include "Platform/JSON/JSONParser.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view modelsBridge = "nuvloModelsSettingsBridge";
constexpr const char* paneProgressPath = "/models/predefined/llm/qwen3-8b/download/progress";
constexpr std::string_view paneCatalogue =
    R"({"llm":{"variants":{"qwen3-8b":{"name":"Qwen3 8B","size":"4.5GB","capabilities":["reasoning",4],"valid":true,"path":"/m"},
                           "small":{"name":"Small","size":"800MB","capabilities":["reasoning"]}}}})";

class ModelsPane : public SettingsShellTest {
protected:
    ModelsPane()
    {
        backend->seedSettings("/settings/models", R"({"selected_model":"m"})");
        backend->script("GET", "/models/system-info", {ScriptedAnswer::json(200, R"({"totalRamGB":16,"isAppleSilicon":true,"gpuAvailable":true,"platform":"Darwin","machine":"arm64"})")});
        backend->script("GET", "/models/available", {ScriptedAnswer::json(200, std::string(paneCatalogue))});
        shell().show();
    }
    ~ModelsPane() override { shell().windowWillClose(); }

    void loadPane()
    {
        ready(modelsBridge);
        drive();
        const auto events = takeEvents("nuvloModelsSettings");
        ASSERT_EQ(events.size(), 1u);
        ASSERT_EQ(events[0].at("type"), "init");
    }
    void intent(boost::json::object body)
    {
        post(modelsBridge, std::move(body));
        drive();
    }
    void advance(runtime::Duration span)
    {
        env.fastForwardBy(span);
        env.settle();
    }
    std::vector<boost::json::object> events() { return takeEvents("nuvloModelsSettings"); }
    static std::vector<std::string> types(const std::vector<boost::json::object>& events)
    {
        std::vector<std::string> found;
        for (const auto& event : events)
            found.emplace_back(event.at("type").as_string());
        return found;
    }
    static boost::json::object result(std::string_view id, std::string_view status, std::optional<std::string_view> message = {})
    {
        boost::json::object answer{{"type", "intentResult"}, {"requestId", id}, {"status", status}};
        if (message)
            answer["message"] = *message;
        return answer;
    }
};

TEST_F(ModelsPane, InitListsProvidersNamedFirstThenByTextAndEachCapabilityApart)
{
    backend->script("GET", "/models/available",
                    {ScriptedAnswer::json(200, R"({"Zeta":{"variants":{"a":{"name":"Z","size":"1","capabilities":["reasoning"]}}},
        "alpha":{"variants":{"a":{"name":"a","size":"1","capabilities":["reasoning"]}}},
        "Qwen":{"variants":{"a":{"name":"Q","size":"x","capabilities":["reasoning","transcription"]}}},
        "Mistral":{"variants":{"a":{"name":"M","size":"1","capabilities":["reasoning"]}}},
        "Anthropic":{"variants":{"a":{"name":"A","size":"1","capabilities":["reasoning"]}}},
        "Vision":{"variants":{"a":{"name":"V","size":"1","capabilities":["vision"]}}}})")});
    ready(modelsBridge);
    drive();
    const auto init = events().at(0);
    std::vector<std::string> providers;
    for (const auto& group : init.at("reasoningGroups").as_array())
        providers.emplace_back(group.at("provider").as_string());
    EXPECT_EQ(providers, (std::vector<std::string>{"Qwen", "Mistral", "Anthropic", "Zeta", "alpha"}));
    const auto& transcription = init.at("transcriptionGroups").as_array();
    ASSERT_EQ(transcription.size(), 1u);
    const auto& qwen = transcription[0].at("models").at(0).as_object();
    EXPECT_TRUE(qwen.at("size").is_null());
    EXPECT_EQ(qwen.at("statusKind"), "downloadable");
    EXPECT_EQ(init.at("protocolVersion"), 1);
    EXPECT_EQ(init.at("deviceMemoryGB"), 16);
    EXPECT_EQ(init.at("isLoadingModels"), false);
}

TEST_F(ModelsPane, OnlyTheNewestLoadAnswersAndAFailedLoadSaysSo)
{
    ready(modelsBridge);
    ready(modelsBridge);
    drive();
    EXPECT_EQ(types(events()), std::vector<std::string>{"init"});

    backend->script("GET", "/models/available", {ScriptedAnswer::json(500, "{}")});
    ready(modelsBridge);
    drive();
    EXPECT_EQ(events(), (std::vector<boost::json::object>{{{"type", "loadError"}, {"message", "Failed to load model settings."}}}));
}

TEST_F(ModelsPane, MalformedMessagesAreDroppedUnanswered)
{
    loadPane();
    for (auto body : std::vector<boost::json::object>{{{"type", "reactReady"}, {"protocolVersion", 2}},
                                                      {{"type", "requestDownloadModel"}, {"requestId", "r"}},
                                                      {{"type", "requestUpdateVisionFallback"}, {"requestId", "r"}, {"enabled", "yes"}},
                                                      {{"type", "requestUpdateReasoningFallback"}, {"requestId", "r"}, {"enabled", true}},
                                                      {{"type", "requestDeleteModel"}, {"requestId", 1}, {"modelId", "llm-small"}},
                                                      {{"type", "somethingElse"}, {"requestId", "r"}},
                                                      {{"requestId", "r"}}})
        intent(std::move(body));
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(requestsTo("/models/download").empty());
    EXPECT_TRUE(platform->alerts->alerts().empty());
}

TEST_F(ModelsPane, ADownloadAnswersThenOneSnapshotFollowsItsBurstAndLogLinesReachThePage)
{
    backend->script("POST", "/models/download", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/models/predefined/llm/small/download/progress",
                    {ScriptedAnswer::json(404, "{}"), ScriptedAnswer::json(200, R"({"progress":0.2,"message":"  fetching "})"),
                     ScriptedAnswer::hanging()});
    backend->script("GET", "/models/predefined/llm/small/logs",
                    {ScriptedAnswer::inPieces({"data: {\"log\":\"data: x\"}\n", "data: not json\n", "data: {\"log\":\"y data: z\"}\n"}, 10ms)});
    loadPane();
    intent({{"type", "requestDownloadModel"}, {"requestId", "d1"}, {"modelId", "llm-small"}});
    auto answered = events();
    ASSERT_EQ(types(answered), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(answered[1], result("d1", "success"));

    advance(1s);
    const auto later = events();
    std::vector<boost::json::object> snapshots, lines;
    for (const auto& event : later)
        (event.at("type") == "snapshot" ? snapshots : lines).push_back(event);
    ASSERT_EQ(snapshots.size(), 1u);
    const auto& small = snapshots[0].at("reasoningGroups").at(0).at("models").at(1).as_object();
    EXPECT_EQ(small.at("id"), "llm-small");
    EXPECT_EQ(small.at("statusKind"), "downloading");
    EXPECT_EQ(small.at("progress"), 0.2);
    EXPECT_EQ(small.at("statusMessage"), "  fetching ");
    EXPECT_EQ(lines, (std::vector<boost::json::object>{
                         {{"type", "downloadLogLine"}, {"modelId", "llm-small"}, {"message", "x"}},
                         {{"type", "downloadLogLine"}, {"modelId", "llm-small"}, {"message", "y data: z"}}}));
}

TEST_F(ModelsPane, IntentsForUnknownModelsAndDownloadsThatCannotStartAnswerWithTheirErrors)
{
    loadPane();
    intent({{"type", "requestCancelDownload"}, {"requestId", "c0"}, {"modelId", "llm-gone"}});
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    run(client().updatePortAndCheckStatus()).value();
    intent({{"type", "requestDownloadModel"}, {"requestId", "d1"}, {"modelId", "llm-small"}});
    const auto answered = events();
    ASSERT_EQ(answered.size(), 3u);
    EXPECT_EQ(answered[0], result("c0", "error", "This model is no longer available."));
    EXPECT_EQ(answered[2], result("d1", "error", "Backend not available"));
    EXPECT_TRUE(requestsTo("/models/download").empty());
}

TEST_F(ModelsPane, ACancelTheBackendRefusedAnswersErrorAndKeepsPolling)
{
    backend->script("GET", paneProgressPath, {ScriptedAnswer::json(200, R"({"progress":0.5,"status":"downloading"})")});
    backend->script("POST", "/models/cancel", {ScriptedAnswer::json(503, R"({"detail":"busy"})")});
    backend->script("GET", "/models/available",
                    {ScriptedAnswer::json(200, R"({"llm":{"variants":{"qwen3-8b":{"name":"Qwen3 8B","size":"1"}}}})")});
    loadPane();
    // The load's restore follows the running download.
    advance(1s);
    const auto polled = requestsTo(paneProgressPath).size();
    events();
    intent({{"type", "requestCancelDownload"}, {"requestId", "c1"}, {"modelId", "llm-qwen3-8b"}});
    const auto answered = events();
    ASSERT_EQ(types(answered), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(answered[1].at("status"), "error");
    EXPECT_EQ(answered[1].at("message"), "busy");
    advance(2s);
    EXPECT_GT(requestsTo(paneProgressPath).size(), polled);
}

TEST_F(ModelsPane, AFallbackTheBackendDidNotStoreAnswersError)
{
    loadPane();
    intent({{"type", "requestUpdateReasoningFallback"}, {"requestId", "f1"}, {"enabled", false}, {"modelId", "llm-small"}});
    backend->script("PUT", "/settings/models", {ScriptedAnswer::json(500, "{}")});
    intent({{"type", "requestUpdateVisionFallback"}, {"requestId", "f2"}, {"enabled", true}});
    const auto answered = events();
    ASSERT_EQ(types(answered), (std::vector<std::string>{"snapshot", "intentResult", "snapshot", "intentResult"}));
    EXPECT_EQ(answered[1], result("f1", "success"));
    EXPECT_EQ(answered[0].at("reasoningFallbackModelId"), "llm-small");
    EXPECT_EQ(answered[3], result("f2", "error", "Failed to update the local vision fallback."));
    EXPECT_EQ(answered[2].at("localVisionFallbackEnabled"), false);
}

TEST_F(ModelsPane, ADeleteAsksOnTheSettingsWindowAndOnlyTheFirstButtonDeletes)
{
    backend->script("DELETE", "/models/predefined/llm/qwen3-8b", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/models/predefined/llm/qwen3-8b/status", {ScriptedAnswer::json(200, R"({"is_downloaded":false})")});
    backend->script("GET", "/models/predefined/llm/qwen3-8b/size", {ScriptedAnswer::json(200, R"({"size":0})")});
    loadPane();
    platform->alerts->answerNextWith("Cancel");
    intent({{"type", "requestDeleteModel"}, {"requestId", "x1"}, {"modelId", "llm-qwen3-8b"}});
    platform->alerts->answerNextWith("Delete");
    intent({{"type", "requestDeleteModel"}, {"requestId", "x2"}, {"modelId", "llm-qwen3-8b"}});

    const auto& alert = *platform->alerts->alerts().at(0);
    EXPECT_EQ(alert.messageText(), "Delete \"Qwen3 8B\"?");
    EXPECT_EQ(alert.informativeText(),
              "Model files will be removed from disk. This will free up approximately 4.5 GB. The HuggingFace cache at "
              "~/.cache/huggingface/ will also be cleared, which frees additional disk space but means re-downloading if "
              "you add this model again later.");
    ASSERT_EQ(alert.buttons().size(), 2u);
    EXPECT_EQ(alert.buttons()[0].title, "Delete");
    EXPECT_EQ(alert.buttons()[1].title, "Cancel");
    EXPECT_EQ(platform->alerts->alerts().at(1)->sheetWindow(), shell().window());

    const auto deletes = requestsTo("/models/predefined/llm/qwen3-8b");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].method, "DELETE");
    const auto answered = events();
    ASSERT_EQ(types(answered), (std::vector<std::string>{"intentResult", "snapshot", "intentResult"}));
    EXPECT_EQ(answered[0], result("x1", "canceled"));
    EXPECT_EQ(answered[2], result("x2", "success"));
    EXPECT_EQ(answered[1].at("reasoningGroups").at(0).at("models").at(0).at("statusKind"), "downloadable");
}

} // namespace
} // namespace nuvlo::testing
