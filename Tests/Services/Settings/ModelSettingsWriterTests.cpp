// The model-settings writer against the stand-in: writes started together run one after the other,
// each on the settings as the one before it left them.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Services/Settings/ModelSettingsWriter.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

class ModelSettingsWriterTest : public BackendClientTest {
protected:
    ModelSettingsWriterTest()
    {
        run(client().updatePortAndCheckStatus()).value();
        backend->seedSettings("/settings/models", R"({"selected_model":"m","unload_delay":30,"reasoning_fallback_enabled":true})");
    }
    ModelSettingsWriter writer{client()};
};

TEST_F(ModelSettingsWriterTest, TwoWritesStartedTogetherBothLandOnTheSettingsAsRead)
{
    StartedTask<void> vision(writer.write({{"local_vision_fallback_enabled", true}}));
    run(writer.write({{"reasoning_fallback_enabled", false}, {"reasoning_fallback_model_id", "x"}})).value();
    env.settle();
    ASSERT_TRUE(vision.done());
    vision.value();
    EXPECT_EQ(json::parse(*backend->settings("/settings/models")),
              json::parse(R"({"selected_model":"m","unload_delay":30,"reasoning_fallback_enabled":false,
                              "reasoning_fallback_model_id":"x","local_vision_fallback_enabled":true})"));
    std::vector<std::string> order;
    for (const auto& request : requestsTo("/settings/models"))
        order.push_back(request.method);
    EXPECT_EQ(order, (std::vector<std::string>{"GET", "PUT", "GET", "PUT"}));
}

TEST_F(ModelSettingsWriterTest, ASettingsAnswerWithoutItsObjectFailsAndWritesNothing)
{
    for (const auto* body : {R"({"status":"success"})", R"({"settings":[1]})"}) {
        backend->script("GET", "/settings/models", {ScriptedAnswer::json(200, body)});
        EXPECT_EQ(failure(run(writer.write({{"selected_model", "n"}}))), "Invalid model settings response") << body;
    }
    backend->script("GET", "/settings/models", {ScriptedAnswer::json(500, "{}")});
    EXPECT_NE(failure(run(writer.write({{"selected_model", "n"}}))), "(no failure)");
    for (const auto& request : requestsTo("/settings/models"))
        EXPECT_EQ(request.method, "GET");
}

} // namespace
} // namespace nuvlo::testing
