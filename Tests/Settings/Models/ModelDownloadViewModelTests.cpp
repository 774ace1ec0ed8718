// The download view model against the stand-in backend in virtual time: the catalogue load, the
// fallbacks, the download and cancel actions, the progress polling with its ends, and the restore
// of downloads the backend still runs.
#include "../SettingsShellTest.h"

#include "Platform/JSON/JSONParser.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Settings/Models/ModelDownloadViewModel.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view llmCatalogue =
    R"({"llm":{"variants":{"qwen3-8b":{"name":"Qwen3 8B","size":"4.5GB","capabilities":["reasoning"]}}}})";
constexpr const char* qwenProgressPath = "/models/predefined/llm/qwen3-8b/download/progress";

class ModelDownloadViewModelTest : public SettingsShellTest {
protected:
    ModelDownloadViewModelTest()
    {
        run(client().updatePortAndCheckStatus()).value();
        backend->seedSettings("/settings/models", R"({"selected_model":"m"})");
        backend->script("GET", "/models/system-info", {ScriptedAnswer::json(200, R"({"totalRamGB":32,"isAppleSilicon":true,"gpuAvailable":true,"platform":"Darwin","machine":"arm64"})")});
        viewModel = ModelDownloadViewModel::make(client(), std::make_shared<ModelSettingsWriter>(client()));
        changes = viewModel->subscribe([this] { onChange(); });
    }
    ~ModelDownloadViewModelTest() override
    {
        changes.cancel();
        viewModel->cleanup();
        env.runUntilIdle();
    }

    void load(std::string_view catalogue = llmCatalogue)
    {
        backend->script("GET", "/models/available", {ScriptedAnswer::json(200, std::string(catalogue))});
        run(viewModel->loadModels()).value();
    }
    const ModelDownloadInfo& entry(const std::string& group, std::size_t index = 0) const
    {
        return viewModel->modelGroups().at(group).at(index);
    }
    // Moves virtual time on `span`, the network and the stand-in settling at each deadline.
    void advance(runtime::Duration span)
    {
        env.fastForwardBy(span);
        env.settle();
    }
    std::size_t catalogueLoads() const { return requestsTo("/models/available").size(); }

    virtual void onChange() {}

    std::shared_ptr<ModelDownloadViewModel> viewModel;
    runtime::Subscription changes;
};

TEST_F(ModelDownloadViewModelTest, ALoadSortsEachFamilyByNameAndAFailedReloadKeepsTheCatalogue)
{
    load(R"({"llm":{"variants":{"x":{"name":"b","size":"1"},"y":{"name":"B","size":"1"},"z":{"name":"a","size":"1"}}},
             "empty":{"variants":{}}})");
    ASSERT_TRUE(viewModel->isLoaded());
    std::vector<std::string> names;
    for (const auto& model : viewModel->modelGroups().at("llm"))
        names.push_back(model.name);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_FALSE(viewModel->modelGroups().contains("empty"));
    // The settings hold no fallback keys: the defaults.
    EXPECT_FALSE(viewModel->localVisionFallbackEnabled());
    EXPECT_EQ(viewModel->localVisionModelId(), "Qwen-qwen3vl-8b-instruct-q4km");
    EXPECT_TRUE(viewModel->reasoningFallbackEnabled());
    EXPECT_EQ(viewModel->reasoningFallbackModelId(), "");
    EXPECT_EQ(viewModel->deviceMemoryGB(), 32);

    for (const auto& answer : {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, R"({"llm":{"variants":{"x":{"name":"b"}}}})")}) {
        backend->script("GET", "/models/available", {answer});
        run(viewModel->loadModels()).value();
        EXPECT_TRUE(viewModel->isLoaded());
        EXPECT_TRUE(viewModel->loadError());
        EXPECT_EQ(viewModel->modelGroups().at("llm").size(), 3u);
    }
    load();
    EXPECT_FALSE(viewModel->loadError());
}

TEST_F(ModelDownloadViewModelTest, ADownloadWhileTheBackendIsDownSendsNothing)
{
    load();
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    run(client().updatePortAndCheckStatus()).value();
    run(viewModel->downloadModel(entry("llm"))).value();
    drive();
    EXPECT_TRUE(requestsTo("/models/download").empty());
    EXPECT_TRUE(viewModel->activeDownloads().empty());
    EXPECT_EQ(entry("llm").status, ModelDownloadStatus::error("Backend not available"));
}

// Records, at every change, whether the download's details are still published and how many
// catalogue loads had been asked for by then.
class ModelDownloadEnds : public ModelDownloadViewModelTest {
protected:
    void onChange() override
    {
        const bool published = viewModel->downloadProgressMetadata().contains("llm-qwen3-8b");
        if (published != lastPublished)
            transitions.emplace_back(published, catalogueLoads());
        lastPublished = published;
    }
    bool lastPublished = false;
    std::vector<std::pair<bool, std::size_t>> transitions;
};

TEST_F(ModelDownloadEnds, AnAcceptedDownloadPollsEverySecondUntilItCompletes)
{
    load();
    EXPECT_EQ(requestsTo(qwenProgressPath).size(), 1u) << "the restore asks once";
    backend->script("POST", "/models/download", {ScriptedAnswer::json(200, R"({"status":"started"})")});
    backend->script("GET", qwenProgressPath,
                    {ScriptedAnswer::json(200, R"({"progress":0.5,"status":"downloading","message":"half"})"),
                     ScriptedAnswer::json(200, R"({"progress":1,"status":"downloading"})"),
                     ScriptedAnswer::json(200, R"({"progress":1,"status":"completed"})")});
    run(viewModel->downloadModel(entry("llm"))).value();
    EXPECT_TRUE(viewModel->activeDownloads().contains("llm-qwen3-8b"));
    env.settle();
    const auto posts = requestsTo("/models/download");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(json::parse(posts[0].body), json::parse(R"({"request":{"model_type":"llm","variant":"qwen3-8b"}})"));
    EXPECT_EQ(requestsTo(qwenProgressPath).size(), 2u);
    EXPECT_EQ(entry("llm").status, ModelDownloadStatus::downloading(0.5));
    EXPECT_EQ(viewModel->downloadProgress().at("llm-qwen3-8b"), 0.5);

    advance(999ms);
    EXPECT_EQ(requestsTo(qwenProgressPath).size(), 2u);
    advance(1ms);
    // The last poll, then the reload's restore.
    EXPECT_EQ(requestsTo(qwenProgressPath).size(), 4u);
    EXPECT_TRUE(viewModel->downloadProgress().empty());
    EXPECT_TRUE(viewModel->activeDownloads().empty());
    EXPECT_FALSE(viewModel->isPolling("llm-qwen3-8b"));
    // Cleared first, then the catalogue is loaded again.
    EXPECT_EQ(transitions, (std::vector<std::pair<bool, std::size_t>>{{true, 1}, {false, 1}}));
    EXPECT_EQ(catalogueLoads(), 2u);
    advance(5s);
    EXPECT_EQ(requestsTo(qwenProgressPath).size(), 4u);
}

TEST_F(ModelDownloadEnds, AStoppedDownloadReloadsWithItsDetailsThenClears)
{
    load();
    viewModel->startPollingProgress(entry("llm"));
    backend->script("GET", qwenProgressPath, {ScriptedAnswer::json(200, R"({"progress":0.3,"status":"error","message":"disk full"})")});
    env.settle();
    EXPECT_EQ(transitions, (std::vector<std::pair<bool, std::size_t>>{{true, 1}, {false, 2}}));
    EXPECT_TRUE(viewModel->downloadProgress().empty());
    EXPECT_FALSE(viewModel->isPolling("llm-qwen3-8b"));
}

TEST_F(ModelDownloadEnds, ACompletedStatusEndsTheDownloadWhateverItsLastProgress)
{
    load();
    backend->script("GET", qwenProgressPath, {ScriptedAnswer::json(200, R"({"progress":0.97,"status":"completed"})")});
    viewModel->startPollingProgress(entry("llm"));
    env.settle();
    EXPECT_TRUE(viewModel->downloadProgress().empty());
    EXPECT_TRUE(viewModel->downloadProgressMetadata().empty());
    EXPECT_FALSE(viewModel->isPolling("llm-qwen3-8b"));
    EXPECT_EQ(catalogueLoads(), 2u);
}

TEST_F(ModelDownloadViewModelTest, FailedPollsRetryEverySecondAndKeepTheLastProgress)
{
    load();
    backend->script("GET", qwenProgressPath,
                    {ScriptedAnswer::json(200, R"({"progress":0.4})"), ScriptedAnswer::json(500, "{}"),
                     ScriptedAnswer::json(200, "[1]")});
    viewModel->startPollingProgress(entry("llm"));
    env.settle();
    for (int second = 0; second < 4; ++second)
        advance(1s);
    // One for the load's restore, then one a second after each answer.
    EXPECT_EQ(requestsTo(qwenProgressPath).size(), 1u + 5u);
    EXPECT_EQ(viewModel->downloadProgress().at("llm-qwen3-8b"), 0.4);
    EXPECT_EQ(viewModel->downloadProgressMetadata().at("llm-qwen3-8b").at("status"), "downloading");
    EXPECT_TRUE(viewModel->isPolling("llm-qwen3-8b"));
}

TEST_F(ModelDownloadViewModelTest, ProgressForAnUnderscoredVariantReachesTheDottedEntry)
{
    load(R"({"base":{"variants":{"q4.5":{"name":"Base","size":"1"}}}})");
    backend->script("POST", "/models/download", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/models/predefined/base/q4.5/download/progress", {ScriptedAnswer::hanging()});
    backend->script("GET", "/models/predefined/base/q4_5/download/progress", {ScriptedAnswer::json(200, R"({"progress":0.4})")});
    run(viewModel->downloadModel(entry("base"))).value();
    env.settle();
    ASSERT_EQ(entry("base").status, ModelDownloadStatus::downloading(0));
    auto underscored = entry("base");
    underscored.id = "base-q4_5";
    underscored.variantId = "q4_5";
    viewModel->startPollingProgress(underscored);
    env.settle();
    EXPECT_EQ(entry("base").status, ModelDownloadStatus::downloading(0.4));
}

// Split at every "-", the two sized variants would both name the variant "qwen3" of their family.
TEST_F(ModelDownloadViewModelTest, TwoVariantsOfOneFamilyDownloadingAtOnceEachShowTheirOwnProgress)
{
    load(R"({"llm":{"variants":{"qwen3":{"name":"Qwen3","size":"1"},"qwen3-4b":{"name":"Qwen3 4B","size":"1"},
        "qwen3-8b":{"name":"Qwen3 8B","size":"1"}}}})");
    backend->script("POST", "/models/download", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/models/predefined/llm/qwen3/download/progress", {ScriptedAnswer::hanging()});
    backend->script("GET", "/models/predefined/llm/qwen3-4b/download/progress", {ScriptedAnswer::json(200, R"({"progress":0.4})")});
    backend->script("GET", qwenProgressPath, {ScriptedAnswer::json(200, R"({"progress":0.8})")});
    const auto status = [&](const std::string& id) {
        const auto& entries = viewModel->modelGroups().at("llm");
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.id == id; });
        return found == entries.end() ? ModelDownloadStatus::downloadable() : found->status;
    };
    for (std::size_t index = 0; index < 3; ++index)
        run(viewModel->downloadModel(entry("llm", index))).value();
    env.settle();
    EXPECT_EQ(status("llm-qwen3"), ModelDownloadStatus::downloading(0));
    EXPECT_EQ(status("llm-qwen3-4b"), ModelDownloadStatus::downloading(0.4));
    EXPECT_EQ(status("llm-qwen3-8b"), ModelDownloadStatus::downloading(0.8));
}

TEST_F(ModelDownloadViewModelTest, ALoadRestoresADownloadTheBackendStillRuns)
{
    backend->script("GET", qwenProgressPath,
                    {ScriptedAnswer::json(200, R"({"progress":0.25,"status":"queued"})"), ScriptedAnswer::hanging()});
    load();
    EXPECT_EQ(entry("llm").status, ModelDownloadStatus::downloading(0.25));
    EXPECT_TRUE(viewModel->activeDownloads().contains("llm-qwen3-8b"));
    EXPECT_TRUE(viewModel->isPolling("llm-qwen3-8b"));
    EXPECT_EQ(viewModel->downloadProgress().at("llm-qwen3-8b"), 0.0);
    const auto entries = platform->systemLog->entries();
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const auto& line) {
                                return line.message == "🔁 Restored active backend download for llm-qwen3-8b at 25%"
                                    && line.category == "ModelManagement";
                            }),
              1);

    viewModel->cleanup();
    EXPECT_TRUE(viewModel->activeDownloads().empty());
    EXPECT_FALSE(viewModel->isPolling("llm-qwen3-8b"));
    EXPECT_EQ(entry("llm").status, ModelDownloadStatus::downloading(0.25));
}

TEST_F(ModelDownloadViewModelTest, ACancelTheBackendRefusedKeepsTheDownloadFollowed)
{
    load();
    backend->script("GET", qwenProgressPath, {ScriptedAnswer::json(200, R"({"progress":0.5})")});
    backend->script("POST", "/models/cancel", {ScriptedAnswer::json(500, R"({"detail":"busy"})"), ScriptedAnswer::json(200, "{}")});
    backend->script("POST", "/models/download", {ScriptedAnswer::json(200, "{}")});
    run(viewModel->downloadModel(entry("llm"))).value();
    env.settle();

    const auto refused = run(viewModel->cancelDownload(entry("llm"))).value();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(viewModel->isPolling("llm-qwen3-8b"));
    EXPECT_TRUE(viewModel->activeDownloads().contains("llm-qwen3-8b"));
    EXPECT_EQ(entry("llm").status, ModelDownloadStatus::downloading(0.5));
    EXPECT_EQ(json::parse(requestsTo("/models/cancel").at(0).body), json::parse(R"({"model_type":"llm","variant":"qwen3-8b"})"));

    EXPECT_FALSE(run(viewModel->cancelDownload(entry("llm"))).value());
    EXPECT_FALSE(viewModel->isPolling("llm-qwen3-8b"));
    EXPECT_TRUE(viewModel->downloadProgress().empty());
    EXPECT_EQ(entry("llm").status, ModelDownloadStatus::downloadable());
}

TEST_F(ModelDownloadViewModelTest, FallbackWritesKeepTheFixedVisionModelAndAFailureShowsTheBackendsValues)
{
    backend->seedSettings("/settings/models", R"({"selected_model":"m","local_vision_model_id":"other"})");
    load();
    EXPECT_EQ(viewModel->localVisionModelId(), "other");
    run(viewModel->updateLocalVisionFallback(false)).value();
    EXPECT_EQ(json::parse(*backend->settings("/settings/models")),
              json::parse(R"({"selected_model":"m","local_vision_model_id":"Qwen-qwen3vl-8b-instruct-q4km",
                              "local_vision_fallback_enabled":false})"));
    EXPECT_EQ(viewModel->localVisionModelId(), "Qwen-qwen3vl-8b-instruct-q4km");

    backend->script("PUT", "/settings/models", {ScriptedAnswer::json(500, "{}")});
    run(viewModel->updateReasoningFallback(false, "llm-qwen3-8b")).value();
    EXPECT_TRUE(viewModel->reasoningFallbackEnabled());
    EXPECT_EQ(viewModel->reasoningFallbackModelId(), "");
}

} // namespace
} // namespace nuvlo::testing
