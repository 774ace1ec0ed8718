// The model catalogue loaded through the backend client from the stand-in backend.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Services/APIClient/ModelCatalogue.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessSystemLog.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

std::string fixture(std::string_view name)
{
    std::ifstream file(std::string(NUVLO_SOURCE_DIR "/Tests/Models/Fixtures/") + std::string(name));
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class ModelCatalogueOverHTTP : public RuntimeTest {
protected:
    ModelCatalogueOverHTTP()
    {
        backend.serveBackendRoutes();
        backend.script("GET", "/models/installed", {ScriptedAnswer::json(200, fixture("models-installed.json"))});
        backend.script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, fixture("api-models-reasoning.json"))});
    }
    std::vector<ModelServiceInfo> load()
    {
        auto fileSystem = std::make_shared<platform::headless::HeadlessFileSystem>();
        APIClient client({.arguments = {"NuvloClient", "--backend-url", backend.url()},
                          .validationBackendURL = std::nullopt,
                          .currentDirectory = home.path(),
                          .home = home.path(),
                          .applicationSupportDirectory = std::nullopt,
                          .bundleIdentifier = "com.nuvlo.client",
                          .userID = std::uint32_t(::getuid()),
                          .fileSystem = fileSystem,
                          .credentials = std::make_shared<BackendCredentialStore>(
                              fileSystem, BackendCredentialStore::credentialsFile(home.path()), ::getuid()),
                          .systemLog = std::make_shared<platform::headless::HeadlessSystemLog>(nullptr),
                          .alerts = nullptr},
                         false);
        StartedTask<std::vector<ModelServiceInfo>> task(ModelCatalogue::loadAvailableModels(client));
        EXPECT_TRUE(env.runUntil([&] { return task.done(); }));
        return task.value();
    }
    std::size_t requestsTo(const std::string& path) const
    {
        std::size_t count = 0;
        for (const auto& request : backend.requests())
            count += request.path == path;
        return count;
    }

    TemporaryDirectory home;
    StandInBackend backend;
};

TEST_F(ModelCatalogueOverHTTP, LoadsAndMergesTheThreeAnswers)
{
    backend.script("GET", "/settings/models", {ScriptedAnswer::json(200, fixture("settings-models.json"))});
    const auto apiModels = fixture("api-models-reasoning.json");
    EXPECT_EQ(load(), ModelCatalogue::catalogue(fixture("models-installed.json"), std::string_view(apiModels)));
    EXPECT_EQ(requestsTo("/settings/api_models/reasoning"), 1u);
}

TEST_F(ModelCatalogueOverHTTP, LocalModelsOnlyWithoutApiModelsAndNothingWhenARequestFails)
{
    auto settings = fixture("settings-models.json");
    settings.replace(settings.find(R"("use_api_models": true)"), 22, R"("use_api_models": false)");
    backend.script("GET", "/settings/models", {ScriptedAnswer::json(200, settings)});
    EXPECT_EQ(load(), ModelCatalogue::catalogue(fixture("models-installed.json"), std::nullopt));
    EXPECT_EQ(requestsTo("/settings/api_models/reasoning"), 0u);

    backend.script("GET", "/models/installed", {ScriptedAnswer::json(500, "{}")});
    EXPECT_TRUE(load().empty());
}

TEST_F(ModelCatalogueOverHTTP, AFailingSettingsRequestEndsTheLoadBeforeTheModelLists)
{
    // An error answer fails with the client's generic message, never the backend's own text, so
    // even a detail naming model_dump does not fall back to the default settings.
    for (const char* detail : {R"({"detail":"database locked"})", R"({"detail":"model_dump failed"})"}) {
        backend.script("GET", "/settings/models", {ScriptedAnswer::json(500, detail)});
        EXPECT_TRUE(load().empty()) << detail;
    }
    EXPECT_EQ(requestsTo("/models/installed"), 0u);
}

} // namespace
} // namespace nuvlo::testing
