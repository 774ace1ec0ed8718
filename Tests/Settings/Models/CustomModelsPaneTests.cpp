// The custom-models pane through the settings page against the stand-in: the bridge's checks,
// the model summaries, each request with its reloads, snapshot and answer, the file panel, and
// the download progress pushed per model.
#include "../SettingsShellTest.h"

#include <algorithm>
#include <fstream>

#include "Platform/JSON/JSONParser.h"
#include "Settings/Models/CustomModelsPayloadBuilder.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view customBridge = "nuvloCustomModelsBridge";
constexpr const char* paneListPath = "/models/custom";
constexpr std::string_view paneListedModels = R"({"models":{
    "pull":{"display_name":"Pull","handler":"llama_cpp","download_url":"https://hf.example/r","model_path":""},
    "have":{"display_name":"Have","handler":"llama_cpp","download_url":"https://hf.example/r","model_path":"/m/h.gguf",
            "api_key_name":"custom_have","feature_config":{"k":1}},
    "far":{"display_name":"Far","handler":"openai_compatible","base_url":"http://x","download_url":"d"}}})";

boost::json::object customModelsResult(std::string_view id, std::optional<std::string_view> message = {})
{
    boost::json::object answer{{"type", "intentResult"}, {"requestId", id}, {"status", message ? "error" : "success"}};
    if (message)
        answer["message"] = *message;
    return answer;
}

boost::json::object paneCreateBody(std::string_view id)
{
    return {{"type", "requestCreateModel"}, {"requestId", "c"}, {"modelId", id}, {"displayName", "New"},
            {"handler", "openai_compatible"}, {"contextWindow", 4096.7}, {"maxOutputTokens", 512}, {"requiresAuth", true},
            {"features", boost::json::array{"tools"}}, {"apiKeyName", "page_name"}, {"capabilities", boost::json::array{"x"}}};
}

class CustomModelsPane : public SettingsShellTest {
protected:
    CustomModelsPane()
    {
        backend->script("GET", paneListPath, {ScriptedAnswer::json(200, std::string(paneListedModels))});
        shell().show();
        drive();
    }
    ~CustomModelsPane() override { shell().windowWillClose(); }

    std::vector<boost::json::object> request(boost::json::object body)
    {
        post(customBridge, std::move(body));
        drive();
        return takeEvents("nuvloCustomModels");
    }
    std::vector<boost::json::object> open()
    {
        ready(customBridge);
        drive();
        return takeEvents("nuvloCustomModels");
    }
    std::size_t listLoads() const
    {
        const auto requests = requestsTo(paneListPath);
        return std::count_if(requests.begin(), requests.end(), [](const auto& request) { return request.method == "GET"; });
    }
    // Every request to the pane's resources but the list, as "METHOD target".
    std::vector<std::string> paneRequests() const
    {
        std::vector<std::string> seen;
        for (const auto& request : backend->requests())
            if (request.path.starts_with("/models/custom") && request.path != paneListPath)
                seen.push_back(request.method + " " + request.target);
        return seen;
    }
    static std::vector<std::string> types(const std::vector<boost::json::object>& events)
    {
        std::vector<std::string> found;
        for (const auto& event : events)
            found.emplace_back(event.at("type").as_string());
        return found;
    }
    std::string modelFile(const std::string& name)
    {
        const auto path = home.path() / name;
        std::ofstream(path) << "GGUF";
        return path.string();
    }
};

TEST_F(CustomModelsPane, MalformedMessagesAreDroppedUnanswered)
{
    for (const auto& body : std::vector<boost::json::object>{
             {{"type", "reactReady"}},
             {{"type", "reactReady"}, {"protocolVersion", 2}},
             {{"type", "requestDeleteModel"}, {"requestId", "d"}, {"modelId", "m"}, {"deleteFiles", true}},
             {{"type", "requestDeleteModel"}, {"requestId", "d"}, {"modelId", "m"}, {"deleteFiles", true}, {"clearHFCache", "no"}},
             {{"type", "requestCreateModel"}, {"modelId", "m"}},
             {{"type", "requestDownloadModel"}, {"requestId", "d"}, {"modelId", "m"}},
             {{"type", "requestFetchGGUFMetadata"}, {"requestId", "g"}, {"repoId", "r"}},
             {{"type", "requestEverything"}, {"requestId", "r"}},
             {{"type", 7}, {"requestId", "r"}},
             {},
         })
        EXPECT_TRUE(request(body).empty()) << json::write(body);
    EXPECT_TRUE(paneRequests().empty());
    EXPECT_EQ(listLoads(), 0u);
}

TEST_F(CustomModelsPane, InitSummarisesEachModelWithoutItsKeyNameOrFeatureConfiguration)
{
    const auto sent = open();
    ASSERT_EQ(types(sent), (std::vector<std::string>{"init"}));
    EXPECT_EQ(sent[0].at("protocolVersion"), 1);
    EXPECT_EQ(sent[0].at("isLoading"), false);
    const auto& models = sent[0].at("models").as_array();
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0], json::parse(R"({"modelId":"far","displayName":"Far","handler":"openai_compatible","isLocal":false,
        "baseUrl":"http://x","modelIdentifier":null,"modelPath":null,"downloadUrl":"d","contextWindow":4096,"maxOutputTokens":4096,
        "requiresAuth":false,"capabilities":["reasoning"],"features":[],"toolRendering":null,"toolCallFormat":null,"serverType":null,
        "description":null,"fileSize":null,"fileSizeHuman":null,"needsDownload":false})"));
    EXPECT_EQ(models[1].at("modelId"), "have");
    EXPECT_EQ(models[1].at("needsDownload"), false);
    EXPECT_FALSE(models[1].as_object().contains("apiKeyName") || models[1].as_object().contains("featureConfig"));
    EXPECT_EQ(models[2].at("modelId"), "pull");
    EXPECT_EQ(models[2].at("isLocal"), true);
    EXPECT_EQ(models[2].at("needsDownload"), true);

    backend->script("GET", paneListPath, {ScriptedAnswer::json(503, "{}")});
    EXPECT_EQ(open(), (std::vector<boost::json::object>{
                          {{"type", "loadError"}, {"message", "The Nuvlo backend returned an error (HTTP 503)."}}}));
}

TEST_F(CustomModelsPane, ProgressChangesAreFoundPerModel)
{
    using Builder = CustomModelsPayloadBuilder;
    auto [snapshot, changes] = Builder::changedDownloadProgress({}, {}, {{"m", "completed"}});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.at("m").progress, 0);
    EXPECT_EQ(changes.at("m").status, "completed");
    EXPECT_TRUE(Builder::changedDownloadProgress(snapshot, {}, {{"m", "completed"}}).second.empty());

    std::tie(snapshot, changes) = Builder::changedDownloadProgress(snapshot, {{"m", 0.0}, {"n", 3.0}}, {{"m", "completed"}});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.at("n").status, "downloading");
    std::tie(snapshot, changes) = Builder::changedDownloadProgress(snapshot, {{"n", 3.5}}, {});
    EXPECT_EQ(snapshot.size(), 1u) << "a model in neither map is gone";
    EXPECT_EQ(changes.at("n").progress, 3.5);
}

TEST_F(CustomModelsPane, MalformedModelRequestsAreAnsweredWithoutARequest)
{
    auto emptyId = paneCreateBody("");
    auto textWindow = paneCreateBody("m");
    textWindow["contextWindow"] = "4096";
    auto noFeatures = paneCreateBody("m");
    noFeatures.erase("features");
    auto update = paneCreateBody("m");
    update["type"] = "requestUpdateModel";
    update["requiresAuth"] = "yes";
    const std::vector<std::pair<boost::json::object, boost::json::object>> cases = {
        {emptyId, customModelsResult("c", "Malformed create-model request.")},
        {textWindow, customModelsResult("c", "Malformed create-model request.")},
        {noFeatures, customModelsResult("c", "Malformed create-model request.")},
        {update, customModelsResult("c", "Malformed update-model request.")},
        {{{"type", "requestTestConnection"}, {"requestId", "t"}, {"handler", "openai_compatible"}, {"baseUrl", "u"}},
         {{"type", "connectionTestResult"}, {"requestId", "t"}, {"success", false}, {"message", "Malformed connection-test request."}}},
    };
    for (const auto& [body, answer] : cases)
        EXPECT_EQ(request(body), (std::vector<boost::json::object>{answer})) << json::write(body);
    EXPECT_TRUE(paneRequests().empty());
}

TEST_F(CustomModelsPane, ACreateReloadsTwiceThenSnapshotsAndAnswers)
{
    backend->script("POST", paneListPath, {ScriptedAnswer::json(200, R"({"model_id":"m","config":{}})")});
    const auto loads = listLoads();
    const auto sent = request(paneCreateBody("m"));
    EXPECT_EQ(listLoads(), loads + 2);
    ASSERT_EQ(types(sent), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(sent[1], customModelsResult("c"));
    const auto posted = requestsTo(paneListPath);
    const auto create = std::find_if(posted.begin(), posted.end(), [](const auto& r) { return r.method == "POST"; });
    ASSERT_NE(create, posted.end());
    EXPECT_EQ(json::parse(create->body), json::parse(R"({"model_id":"m","display_name":"New","handler":"openai_compatible",
        "context_window":4096,"max_output_tokens":512,"requires_auth":true,"api_key_name":"custom_m","capabilities":["reasoning"],
        "features":["tools"]})"));

    auto keyless = paneCreateBody("n");
    keyless["requiresAuth"] = false;
    backend->script("POST", paneListPath, {ScriptedAnswer::json(400, "{}")});
    const auto refused = request(keyless);
    ASSERT_EQ(types(refused), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(refused[1], customModelsResult("c", "The Nuvlo backend returned an error (HTTP 400)."));
    const auto bodies = requestsTo(paneListPath);
    const auto last = std::find_if(bodies.rbegin(), bodies.rend(), [](const auto& r) { return r.method == "POST"; });
    EXPECT_FALSE(json::parse(last->body).as_object().contains("api_key_name"));
}

TEST_F(CustomModelsPane, AnUpdateGoesToTheModelsOwnPathWithoutAFileSize)
{
    auto body = paneCreateBody("ignored");
    body["type"] = "requestUpdateModel";
    body["modelId"] = "x?y";
    body["fileSize"] = 10;
    backend->script("PUT", "/models/custom/x%3Fy", {ScriptedAnswer::json(200, R"({"model_id":"x?y","config":{}})")});
    const auto sent = request(body);
    EXPECT_EQ(types(sent), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(sent[1], customModelsResult("c"));
    const auto put = requestsTo("/models/custom/x%3Fy");
    ASSERT_EQ(put.size(), 1u);
    const auto sentBody = json::parse(put[0].body).as_object();
    EXPECT_FALSE(sentBody.contains("file_size"));
    EXPECT_EQ(sentBody.at("api_key_name"), "custom_x?y");

    body["modelId"] = "../x";
    EXPECT_EQ(request(body).back(), customModelsResult("c", "Could not build a valid request URL."));
    EXPECT_EQ(paneRequests().size(), 1u) << "an id naming another route is refused before it is sent";
}

TEST_F(CustomModelsPane, ADeleteStillListedAfterTheReloadFailed)
{
    backend->script("DELETE", "/models/custom/have", {ScriptedAnswer::json(200, "{}")});
    const auto sent = request({{"type", "requestDeleteModel"}, {"requestId", "d"}, {"modelId", "have"}, {"deleteFiles", false},
                               {"clearHFCache", true}});
    EXPECT_EQ(types(sent), (std::vector<std::string>{"snapshot", "intentResult"}));
    EXPECT_EQ(sent[1], customModelsResult("d", "Failed to delete the model."));
    EXPECT_EQ(paneRequests(), (std::vector<std::string>{"DELETE /models/custom/have?delete_files=false&clear_hf_cache=true"}));
}

TEST_F(CustomModelsPane, ADownloadRefusedWithoutTextAnswersWithTheFallback)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"success":false,"message":""})", "Download failed."},
        {R"({"success":false,"message":"","error":""})", "Download failed."},
        {R"({"success":false,"message":"No space left","error":""})", "No space left"},
        {R"({"success":false,"message":"","error":"Disk full"})", "Disk full"}};
    for (const auto& [answer, notice] : cases) {
        SCOPED_TRACE(answer);
        backend->script("POST", "/models/custom/pull/download", {ScriptedAnswer::json(200, answer)});
        const auto sent = request({{"type", "requestDownloadModel"}, {"requestId", "d"}, {"modelId", "pull"}, {"filename", "w.gguf"}});
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), customModelsResult("d", notice));
    }
}

TEST_F(CustomModelsPane, AConnectionTestNeedsAKeyOnlyWhenOneIsGiven)
{
    backend->script("POST", "/models/custom/connection-test", {ScriptedAnswer::json(200, R"({"success":true,"message":"Reached"})")});
    const std::vector<std::pair<boost::json::value, bool>> cases = {{"", false}, {"sk-endpoint-key", true}, {nullptr, false}};
    for (const auto& [key, requiresAuth] : cases) {
        boost::json::object body{{"type", "requestTestConnection"}, {"requestId", "t"}, {"handler", "openai_compatible"},
                                 {"baseUrl", "http://e"}, {"modelIdentifier", "gpt"}};
        if (!key.is_null())
            body["apiKey"] = key;
        EXPECT_EQ(request(body), (std::vector<boost::json::object>{
                                     {{"type", "connectionTestResult"}, {"requestId", "t"}, {"success", true}, {"message", "Reached"}}}));
        const auto sent = json::parse(requestsTo("/models/custom/connection-test").back().body);
        EXPECT_EQ(sent.at("requires_auth"), requiresAuth) << json::write(key);
    }
    EXPECT_EQ(listLoads(), 0u);
}

TEST_F(CustomModelsPane, AFailedProbeIsAnEmptyResultWithTheFailure)
{
    backend->script("POST", "/models/custom/probe-hf-repo", {ScriptedAnswer::json(502, "{}")});
    const auto sent = request({{"type", "requestProbeHFRepo"}, {"requestId", "p"}, {"url", "  https://hf.example/r  "}});
    EXPECT_EQ(sent, (std::vector<boost::json::object>{{{"type", "hfProbeResult"}, {"requestId", "p"}, {"repoId", ""},
                                                       {"ggufFiles", boost::json::array{}}, {"modelMetadata", nullptr},
                                                       {"error", "The Nuvlo backend returned an error (HTTP 502)."}}}));
    EXPECT_EQ(json::parse(requestsTo("/models/custom/probe-hf-repo")[0].body), (boost::json::object{{"url", "  https://hf.example/r  "}}));

    backend->script("POST", "/models/custom/gguf-metadata", {ScriptedAnswer::text(200, "not json")});
    EXPECT_EQ(request({{"type", "requestFetchGGUFMetadata"}, {"requestId", "g"}, {"repoId", "r"}, {"filename", "f.gguf"}}),
              (std::vector<boost::json::object>{{{"type", "ggufMetadataResult"}, {"requestId", "g"}, {"success", false},
                                                 {"contextWindow", nullptr}, {"architecture", nullptr}, {"modelName", nullptr},
                                                 {"error", nullptr}}}));
}

TEST_F(CustomModelsPane, APickedFileIsCheckedBeforeThePageHearsOfIt)
{
    const auto good = modelFile("MODEL.GGUF");
    const auto other = modelFile("x.bin");
    const auto locked = modelFile("locked.gguf");
    fileSystem->injectFault(locked, platform::headless::FileOperation::access);
    const std::vector<std::pair<std::string, boost::json::object>> cases = {
        {good, {{"type", "localFilePicked"}, {"requestId", "f"}, {"path", good}}},
        {other, {{"type", "localFilePickError"}, {"requestId", "f"}, {"message", "Selected file is not a GGUF file."}}},
        {locked, {{"type", "localFilePickError"}, {"requestId", "f"}, {"message", "Selected file is not readable. Check file permissions."}}},
        {(home.path() / "gone.gguf").string(), {{"type", "localFilePickError"}, {"requestId", "f"}, {"message", "Selected file does not exist."}}},
    };
    for (const auto& [path, answer] : cases) {
        post(customBridge, {{"type", "requestPickLocalFile"}, {"requestId", "f"}});
        const auto& panel = platform->filePanels->openPanels().back();
        ASSERT_TRUE(panel->isRunning());
        EXPECT_EQ(panel->title(), "Select Model File");
        EXPECT_EQ(panel->sheetWindowNumber(), shell().window()->windowNumber());
        EXPECT_FALSE(panel->allowsMultipleSelection() || panel->canChooseDirectories());
        panel->choose({FileURL::fromPath(path)});
        drive();
        EXPECT_EQ(takeEvents("nuvloCustomModels"), (std::vector<boost::json::object>{answer})) << path;
    }
    post(customBridge, {{"type", "requestPickLocalFile"}, {"requestId", "f"}});
    platform->filePanels->openPanels().back()->cancel();
    drive();
    EXPECT_TRUE(takeEvents("nuvloCustomModels").empty());
}

TEST_F(CustomModelsPane, DownloadProgressReachesThePagePerChangeAndAfresh)
{
    open();
    constexpr const char* progress = "/models/custom/pull/download/progress";
    backend->script("GET", progress, {ScriptedAnswer::json(200, R"({"model_id":"pull","progress":25,"status":"downloading"})"),
                                      ScriptedAnswer::json(200, R"({"model_id":"pull","progress":25,"status":"downloading"})"),
                                      ScriptedAnswer::json(200, R"({"model_id":"pull","progress":50,"status":"downloading"})"),
                                      ScriptedAnswer::json(200, R"({"model_id":"pull","progress":100,"status":"completed"})")});
    backend->script("POST", "/models/custom/pull/download", {ScriptedAnswer::json(200, R"({"success":true,"message":"ok"})").after(1700ms)});
    post(customBridge, {{"type", "requestDownloadModel"}, {"requestId", "d"}, {"modelId", "pull"}, {"filename", "w.gguf"}});
    std::vector<boost::json::object> sent;
    for (int step = 0; step < 40; ++step) {
        env.fastForwardBy(50ms);
        env.settle();
        for (auto& event : takeEvents("nuvloCustomModels"))
            sent.push_back(std::move(event));
    }
    std::vector<boost::json::object> progressEvents;
    for (const auto& event : sent)
        if (event.at("type") == "downloadProgress")
            progressEvents.push_back(event);
    EXPECT_EQ(progressEvents, (std::vector<boost::json::object>{
                                  {{"type", "downloadProgress"}, {"modelId", "pull"}, {"progress", 25.0}, {"status", "downloading"}},
                                  {{"type", "downloadProgress"}, {"modelId", "pull"}, {"progress", 50.0}, {"status", "downloading"}},
                                  {{"type", "downloadProgress"}, {"modelId", "pull"}, {"progress", 100.0}, {"status", "completed"}}}));
    EXPECT_EQ(sent.back(), customModelsResult("d"));
}

} // namespace
} // namespace nuvlo::testing
