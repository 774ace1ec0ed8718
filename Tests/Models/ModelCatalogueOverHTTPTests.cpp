// The model catalogue loaded through the backend client from the stand-in backend.
#include <gtest/gtest.h>

#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"
#include "Support/BackendClientTest.h"
#include "ModelFixtures.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class ModelCatalogueOverHTTP : public BackendClientTest {
protected:
    ModelCatalogueOverHTTP()
    {
        backend->script("GET", "/models/installed", {ScriptedAnswer::json(200, fixture("models-installed.json"))});
        backend->script("GET", "/settings/api_models/reasoning", {ScriptedAnswer::json(200, fixture("api-models-reasoning.json"))});
    }
    std::vector<ModelServiceInfo> load()
    {
        APIClient client(configuration({"NuvloClient", "--backend-url", backend->url()}), false);
        return run(ModelCatalogue::loadAvailableModels(client)).value();
    }
};

TEST_F(ModelCatalogueOverHTTP, LoadsAndMergesTheThreeAnswers)
{
    backend->script("GET", "/settings/models", {ScriptedAnswer::json(200, fixture("settings-models.json"))});
    const auto apiModels = fixture("api-models-reasoning.json");
    EXPECT_EQ(load(), ModelCatalogue::catalogue(fixture("models-installed.json"), std::string_view(apiModels)));
    EXPECT_EQ(requestsTo("/settings/api_models/reasoning").size(), 1u);
}

TEST_F(ModelCatalogueOverHTTP, LocalModelsOnlyWithoutApiModelsAndNothingWhenARequestFails)
{
    auto settings = fixture("settings-models.json");
    settings.replace(settings.find(R"("use_api_models": true)"), 22, R"("use_api_models": false)");
    backend->script("GET", "/settings/models", {ScriptedAnswer::json(200, settings)});
    EXPECT_EQ(load(), ModelCatalogue::catalogue(fixture("models-installed.json"), std::nullopt));
    EXPECT_TRUE(requestsTo("/settings/api_models/reasoning").empty());

    backend->script("GET", "/models/installed", {ScriptedAnswer::json(500, "{}")});
    EXPECT_TRUE(load().empty());
}

TEST_F(ModelCatalogueOverHTTP, AFailingSettingsRequestEndsTheLoadBeforeTheModelLists)
{
    // An error answer fails with the client's generic message, never the backend's own text, so
    // even a detail naming model_dump does not fall back to the default settings.
    for (const char* detail : {R"({"detail":"database locked"})", R"({"detail":"model_dump failed"})"}) {
        backend->script("GET", "/settings/models", {ScriptedAnswer::json(500, detail)});
        EXPECT_TRUE(load().empty()) << detail;
    }
    EXPECT_TRUE(requestsTo("/models/installed").empty());
}

} // namespace
} // namespace nuvlo::testing
