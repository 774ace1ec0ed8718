// The custom-models view model against the stand-in in virtual time: the sorted list and its
// failed loads, the delete's path, the download with its progress polls, and how model ids and
// file paths reach the backend.
#include "../SettingsShellTest.h"

#include "Platform/JSON/JSONParser.h"
#include "Settings/Models/CustomModelsViewModel.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* viewModelListPath = "/models/custom";
constexpr const char* pulledProgressPath = "/models/custom/pulled/download/progress";

std::string pulledProgressAnswer(double progress, std::string_view status)
{
    return json::write(boost::json::object{{"model_id", "pulled"}, {"progress", progress}, {"status", status}});
}

class CustomModelsViewModelTest : public SettingsShellTest {
protected:
    CustomModelsViewModelTest()
    {
        run(client().updatePortAndCheckStatus()).value();
        backend->script("GET", viewModelListPath, {ScriptedAnswer::json(200, R"({"models":{},"count":0})")});
        viewModel = CustomModelsViewModel::make(client());
        changes = viewModel->subscribe([this] {
            if (const auto found = viewModel->downloadProgressMap().find("pulled"); found != viewModel->downloadProgressMap().end())
                if (progressSeen.empty() || progressSeen.back() != found->second)
                    progressSeen.push_back(found->second);
        });
    }
    ~CustomModelsViewModelTest() override
    {
        changes.cancel();
        viewModel.reset();
        env.runUntilIdle();
    }

    std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (const auto& model : viewModel->customModels())
            names.push_back(model.displayName);
        return names;
    }
    void advance(runtime::Duration span)
    {
        env.fastForwardBy(span);
        env.settle();
    }

    std::shared_ptr<CustomModelsViewModel> viewModel;
    runtime::Subscription changes;
    std::vector<double> progressSeen;
};

TEST_F(CustomModelsViewModelTest, EndpointModelsComeFirstEachGroupByNameAndAFailedLoadKeepsTheList)
{
    backend->script("GET", viewModelListPath, {ScriptedAnswer::json(200, R"({"models":{
        "a":{"display_name":"alpha","handler":"llama_cpp"},"z":{"display_name":"Zed","handler":"openai_compatible"},
        "b":{"display_name":"beta","handler":"openai_compatible"}}})")});
    run(viewModel->loadModels()).value();
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"beta", "Zed", "alpha"}));
    EXPECT_FALSE(viewModel->lastError());

    for (const auto& answer : {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, R"({"count":1})")}) {
        backend->script("GET", viewModelListPath, {answer});
        run(viewModel->loadModels()).value();
        EXPECT_EQ(listedNames().size(), 3u);
        EXPECT_TRUE(viewModel->lastError());
        EXPECT_FALSE(viewModel->isLoading());
    }
    backend->script("GET", viewModelListPath, {ScriptedAnswer::json(200, R"({"models":{}})")});
    run(viewModel->loadModels()).value();
    EXPECT_TRUE(viewModel->customModels().empty());
    EXPECT_FALSE(viewModel->lastError());
}

TEST_F(CustomModelsViewModelTest, ModelIdsStayOneRouteAndPathsOneQueryValue)
{
    const std::vector<std::pair<std::string, std::string>> deletes = {
        {"plain", "/models/custom/plain?delete_files=false&clear_hf_cache=false"},
        {"org/x?y#z%", "/models/custom/org/x%3Fy%23z%25?delete_files=false&clear_hf_cache=false"},
    };
    for (const auto& [id, target] : deletes) {
        backend->script("DELETE", "", {ScriptedAnswer::json(200, R"({"status":"success"})")});
        const auto before = backend->requestCount();
        run(viewModel->deleteModel(id, false, false)).value();
        const auto requests = backend->requests();
        ASSERT_GT(requests.size(), before);
        EXPECT_EQ(requests[before].method, "DELETE");
        EXPECT_EQ(requests[before].target, target);
    }
    for (const auto* refused : {"../x", "a/./b"}) {
        const auto before = backend->requestCount();
        run(viewModel->deleteModel(refused, true, true)).value();
        EXPECT_EQ(backend->requestCount(), before) << refused;
        EXPECT_EQ(viewModel->lastError(), "Could not build a valid request URL.");
    }

    backend->script("POST", "/models/custom/local-gguf-metadata", {ScriptedAnswer::json(200, R"({"success":false,"error":"no"})")});
    const auto answer = run(viewModel->fetchLocalGGUFMetadata("/m/a b&c=d+e#f?.gguf")).value();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->success);
    const auto posted = requestsTo("/models/custom/local-gguf-metadata");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].target, "/models/custom/local-gguf-metadata?file_path=/m/a%20b%26c%3Dd%2Be%23f%3F.gguf");
    EXPECT_EQ(posted[0].body, "{}");
}

TEST_F(CustomModelsViewModelTest, ARejectedDeleteSetsTheErrorWithoutAReload)
{
    backend->script("DELETE", "/models/custom/m", {ScriptedAnswer::json(409, "{}")});
    const auto loads = requestsTo(viewModelListPath).size();
    run(viewModel->deleteModel("m", true, false)).value();
    EXPECT_EQ(viewModel->lastError(), "The Nuvlo backend returned an error (HTTP 409).");
    EXPECT_EQ(requestsTo(viewModelListPath).size(), loads);
    EXPECT_EQ(requestsTo("/models/custom/m")[0].target, "/models/custom/m?delete_files=true&clear_hf_cache=false");
}

TEST_F(CustomModelsViewModelTest, ADownloadPublishesEachPolledValueUntilAFinalStatus)
{
    backend->script("GET", pulledProgressPath,
                    {ScriptedAnswer::json(200, pulledProgressAnswer(10, "downloading")), ScriptedAnswer::json(200, pulledProgressAnswer(40, "downloading")),
                     ScriptedAnswer::json(200, pulledProgressAnswer(70, "downloading")), ScriptedAnswer::json(200, pulledProgressAnswer(100, "completed"))});
    backend->script("POST", "/models/custom/pulled/download",
                    {ScriptedAnswer::json(200, R"({"success":true,"message":"done"})").after(1800ms)});
    const auto loads = requestsTo(viewModelListPath).size();
    const auto downloaded = run(viewModel->downloadModel("pulled", "w.gguf")).value();

    EXPECT_TRUE(downloaded);
    EXPECT_EQ(progressSeen, (std::vector<double>{10, 40, 70, 100}));
    EXPECT_EQ(requestsTo(pulledProgressPath).size(), 4u);
    EXPECT_EQ(json::parse(requestsTo("/models/custom/pulled/download")[0].body), (boost::json::object{{"filename", "w.gguf"}}));
    EXPECT_TRUE(viewModel->downloadProgressMap().empty());
    EXPECT_TRUE(viewModel->downloadStatus().empty());
    EXPECT_FALSE(viewModel->currentDownloadModelId());
    EXPECT_EQ(requestsTo(viewModelListPath).size(), loads + 1);
    advance(2s);
    EXPECT_EQ(requestsTo(pulledProgressPath).size(), 4u);
}

TEST_F(CustomModelsViewModelTest, AFailedPollIsRetriedHalfASecondLaterWithoutAnError)
{
    backend->script("GET", pulledProgressPath, {ScriptedAnswer::json(500, "{}"), ScriptedAnswer::json(200, pulledProgressAnswer(5, "downloading"))});
    backend->script("POST", "/models/custom/pulled/download", {ScriptedAnswer::hanging()});
    StartedTask<bool> download(viewModel->downloadModel("pulled", "w.gguf"));
    env.settle();
    EXPECT_EQ(requestsTo(pulledProgressPath).size(), 1u);
    EXPECT_TRUE(viewModel->downloadProgressMap().empty());
    advance(499ms);
    EXPECT_EQ(requestsTo(pulledProgressPath).size(), 1u);
    advance(1ms);
    EXPECT_EQ(requestsTo(pulledProgressPath).size(), 2u);
    EXPECT_EQ(viewModel->downloadProgressMap().at("pulled"), 5);
    EXPECT_EQ(viewModel->currentDownloadModelId(), "pulled");
    EXPECT_FALSE(viewModel->lastError());
    download.cancel();
    env.settle();
}

TEST_F(CustomModelsViewModelTest, ADownloadAnswersFalseWithTheBackendsReasonOrTheFailure)
{
    const std::vector<std::pair<ScriptedAnswer, std::string>> cases = {
        {ScriptedAnswer::json(200, R"({"success":false,"message":"Disk full"})"), "Disk full"},
        {ScriptedAnswer::json(200, R"({"success":false,"message":"Disk full","error":"ENOSPC"})"), "ENOSPC"},
        {ScriptedAnswer::json(500, "{}"), "The Nuvlo backend returned an error (HTTP 500)."},
    };
    backend->script("GET", pulledProgressPath, {ScriptedAnswer::json(200, pulledProgressAnswer(1, "completed"))});
    for (const auto& [answer, error] : cases) {
        backend->script("POST", "/models/custom/pulled/download", {answer});
        EXPECT_FALSE(run(viewModel->downloadModel("pulled", "w.gguf")).value());
        EXPECT_EQ(viewModel->lastError(), error);
        EXPECT_FALSE(viewModel->currentDownloadModelId());
    }
}

// Kept as the pane is specified: after a failed request the polling goes on to a final status.
TEST_F(CustomModelsViewModelTest, AfterAFailedDownloadRequestThePollingGoesOnToAFinalStatus)
{
    backend->script("GET", pulledProgressPath,
                    {ScriptedAnswer::json(200, pulledProgressAnswer(20, "downloading")), ScriptedAnswer::json(200, pulledProgressAnswer(60, "downloading")),
                     ScriptedAnswer::json(200, pulledProgressAnswer(100, "completed"))});
    backend->script("POST", "/models/custom/pulled/download", {ScriptedAnswer::dropped()});
    EXPECT_FALSE(run(viewModel->downloadModel("pulled", "w.gguf")).value());
    advance(500ms);
    EXPECT_EQ(viewModel->downloadStatus().at("pulled"), "downloading");
    advance(500ms);
    EXPECT_EQ(viewModel->downloadStatus().at("pulled"), "completed");
    EXPECT_EQ(viewModel->downloadProgressMap().at("pulled"), 100);
    advance(2s);
    EXPECT_EQ(requestsTo(pulledProgressPath).size(), 3u);
}

} // namespace
} // namespace nuvlo::testing
