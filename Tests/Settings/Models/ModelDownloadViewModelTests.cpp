// The download view model against the stand-in backend in virtual time: the catalogue load, the
// fallbacks, the download and cancel actions, the progress polling with its ends, and the restore
// of downloads the backend still runs.
#include "../SettingsShellTest.h"

#include <deque>
#include <functional>
#include <mutex>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Settings/Models/ModelDownloadViewModel.h"
#include "Support/StartedTask.h"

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

// A backend that downloads: each model's progress answers in turn (the last one repeats), the
// catalogue lists a model as installed once the backend has finished it, and a cancel is answered
// as the sequence says. The sequences play the page's downloads, cancels and a closed and reopened
// pane against it; after every step each entry shown downloading has its poll.
class DownloadSequences : public ModelDownloadViewModelTest {
protected:
    struct Model {
        std::string variant;
        std::deque<std::string> answers;
        bool installed = false;
    };

    DownloadSequences()
    {
        models_["llm-qwen3-8b"] = {"qwen3-8b", {}, false};
        models_["llm-qwen3-4b"] = {"qwen3-4b", {}, false};
        backend->handle("GET", "/models/available", [this](const RecordedRequest&) {
            std::lock_guard lock(mutex_);
            return catalogueFails_ ? ScriptedAnswer::json(500, "{}") : ScriptedAnswer::json(200, catalogue());
        });
        backend->handle("GET", "/models/predefined/llm/{variant}/download/progress", [this](const RecordedRequest& request) {
            std::lock_guard lock(mutex_);
            auto& answers = models_.at("llm-" + request.parameters.at("variant")).answers;
            const auto answer = answers.empty() ? std::string(R"({"status":"not_found"})") : answers.front();
            if (answers.size() > 1)
                answers.pop_front();
            return ScriptedAnswer::json(200, answer).after(progressDelay_);
        });
        backend->script("POST", "/models/download", {ScriptedAnswer::json(200, R"({"status":"started"})")});
    }

    // The answers the backend gives from now on for `id`'s progress, in order.
    void answers(const std::string& id, std::vector<std::string> texts)
    {
        std::lock_guard lock(mutex_);
        models_.at(id).answers.assign(texts.begin(), texts.end());
    }
    // The backend finishes `id`: the catalogue lists it installed and its progress says completed.
    void finish(const std::string& id)
    {
        std::lock_guard lock(mutex_);
        models_.at(id).installed = true;
        models_.at(id).answers.assign({R"({"progress":1,"status":"completed"})"});
    }
    void delayProgress(runtime::Duration delay)
    {
        std::lock_guard lock(mutex_);
        progressDelay_ = delay;
    }
    void failCatalogue(bool fails)
    {
        std::lock_guard lock(mutex_);
        catalogueFails_ = fails;
    }
    // Under the lock.
    std::string catalogue() const
    {
        boost::json::object variants;
        for (const auto& [id, model] : models_) {
            boost::json::object variant{{"name", model.variant}, {"size", "1GB"}, {"capabilities", boost::json::array{"reasoning"}}};
            if (model.installed) {
                variant["valid"] = true;
                variant["path"] = "/models/" + model.variant;
            }
            variants[model.variant] = std::move(variant);
        }
        return json::write(boost::json::object{{"llm", {{"variants", std::move(variants)}}}});
    }

    ModelDownloadInfo entryWithId(const std::string& id) const
    {
        for (const auto& entry : viewModel->modelGroups().at("llm"))
            if (entry.id == id)
                return entry;
        ADD_FAILURE() << "no entry " << id;
        return {};
    }
    // Every entry shown downloading is followed by its poll.
    void expectEveryDownloadFollowed(const std::string& when) const
    {
        for (const auto& entry : viewModel->modelGroups().at("llm")) {
            if (entry.status.isDownloading()) {
                EXPECT_TRUE(viewModel->isPolling(entry.id)) << entry.id << " shows downloading without a poll " << when;
            }
        }
    }
    // Moves on second by second, checking after each.
    void watch(int seconds)
    {
        for (int second = 0; second < seconds; ++second) {
            advance(1s);
            expectEveryDownloadFollowed("after " + std::to_string(second + 1) + " s");
        }
    }

    // Nothing downloads or is installed; the pane is closed and opened afresh.
    void reset()
    {
        {
            std::lock_guard lock(mutex_);
            for (auto& [id, model] : models_) {
                model.installed = false;
                model.answers.assign({R"({"status":"not_found"})"});
            }
            progressDelay_ = {};
            catalogueFails_ = false;
        }
        viewModel->cleanup();
        run(viewModel->loadModels()).value();
    }

private:
    std::mutex mutex_;
    std::map<std::string, Model> models_;
    runtime::Duration progressDelay_{};
    bool catalogueFails_ = false;
};

TEST_F(DownloadSequences, EveryDownloadShownRunningIsFollowedUntilTheBackendFinishesIt)
{
    using Step = std::function<void()>;
    const auto download = [this](std::string id) {
        return Step([this, id] {
            run(viewModel->downloadModel(entryWithId(id))).value();
            env.settle();
        });
    };
    const auto answering = [this](std::string id, std::vector<std::string> texts) {
        return Step([this, id, texts] { answers(id, texts); });
    };
    const auto watching = [this](int seconds) { return Step([this, seconds] { watch(seconds); }); };
    // A refused cancel answers at once; an accepted one 1.5 s late, while the polls go on.
    const auto cancel = [this](std::string id, bool refused) {
        return Step([this, id, refused] {
            backend->script("POST", "/models/cancel", {refused ? ScriptedAnswer::json(500, R"({"detail":"busy"})")
                                                               : ScriptedAnswer::json(200, "{}").after(1500ms)});
            StartedTask<std::optional<std::string>> cancelling(viewModel->cancelDownload(entryWithId(id)));
            for (int step = 0; step < 4 && !cancelling.done(); ++step) {
                advance(500ms);
                expectEveryDownloadFollowed("while the cancel is under way");
            }
            ASSERT_TRUE(cancelling.done());
            EXPECT_EQ(cancelling.value().has_value(), refused);
        });
    };
    const auto reopened = Step([this] {
        viewModel->cleanup();
        run(viewModel->loadModels()).value();
        env.settle();
    });
    const auto slowPolls = Step([this] { delayProgress(700ms); });
    const auto catalogueFailing = [this](bool fails) { return Step([this, fails] { failCatalogue(fails); }); };
    const std::string a = "llm-qwen3-8b";
    const std::string b = "llm-qwen3-4b";
    const auto progress = [](std::string fraction, std::string status) {
        return R"({"progress":)" + fraction + R"(,"status":")" + status + R"("})";
    };

    struct Sequence {
        std::string name;
        std::vector<Step> steps;
        // The downloads the backend finishes at the end, and the ones it no longer runs.
        std::vector<std::string> finished;
        std::vector<std::string> stopped;
    };
    std::vector<Sequence> sequences;
    for (const auto* fraction : {"1.5", "1e300", "1.0"})
        for (const auto* status : {"downloading", "queued"})
            sequences.push_back({std::string("a progress of ") + fraction + " \"" + status + "\" the catalogue does not list yet",
                                 {answering(a, {progress("0.5", "downloading"), progress(fraction, status)}), download(a), watching(4)},
                                 {a},
                                 {}});
    for (const auto* stop : {"error", "user_canceled", "not_found"})
        sequences.push_back({std::string("\"") + stop + "\" followed at once by a retry",
                             {answering(a, {progress("0.5", "downloading"), progress("0.5", stop), progress("0", "queued"),
                                            progress("0.2", "downloading")}),
                              download(a), watching(4)},
                             {a},
                             {}});
    sequences.push_back({"a stop whose reload fails",
                         {answering(a, {progress("0.5", "downloading"), progress("0.5", "error")}), download(a),
                          catalogueFailing(true), watching(3), catalogueFailing(false)},
                         {},
                         {a}});
    sequences.push_back({"a slow cancel racing a slow poll",
                         {answering(a, {progress("0.5", "downloading")}), download(a), slowPolls, watching(1), cancel(a, false),
                          answering(a, {progress("0.5", "user_canceled")}), watching(3)},
                         {},
                         {a}});
    sequences.push_back({"a refused cancel",
                         {answering(a, {progress("0.5", "downloading")}), download(a), watching(1), cancel(a, true), watching(2)},
                         {a},
                         {}});
    sequences.push_back({"a second download ending on a full progress beside the first",
                         {answering(a, {progress("0.3", "downloading")}), download(a),
                          answering(b, {progress("0.5", "downloading"), progress("1.5", "downloading")}), download(b), watching(4)},
                         {a, b},
                         {}});
    sequences.push_back({"the pane closed and reopened around a stop that is retried",
                         {answering(a, {progress("0.5", "downloading")}), download(a), watching(1), reopened,
                          answering(a, {progress("0.5", "error"), progress("0", "queued"), progress("0.6", "downloading")}),
                          watching(3), reopened, watching(2)},
                         {a},
                         {}});

    for (const auto& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        reset();
        for (const auto& step : sequence.steps)
            step();
        for (const auto& id : sequence.finished)
            finish(id);
        watch(3);
        for (const auto& id : sequence.finished) {
            EXPECT_TRUE(entryWithId(id).status.isAvailable()) << id;
            EXPECT_FALSE(viewModel->isPolling(id)) << id;
            EXPECT_FALSE(viewModel->downloadProgress().contains(id)) << id;
        }
        for (const auto& id : sequence.stopped) {
            EXPECT_EQ(entryWithId(id).status, ModelDownloadStatus::downloadable()) << id;
            EXPECT_FALSE(viewModel->isPolling(id)) << id;
            EXPECT_FALSE(viewModel->activeDownloads().contains(id)) << id;
        }
    }
}

} // namespace
} // namespace nuvlo::testing
