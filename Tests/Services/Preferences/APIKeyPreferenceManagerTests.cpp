// The API-key preference against the stand-in backend: the first load with its normalisation,
// unknown and failed answers, the single-key PUT of a change, and a change made while the first
// load still waits, which its older answer must not undo.
#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Services/Preferences/APIKeyPreferenceManager.h"
#include "Services/Settings/SettingsAPITest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class APIKeyPreferenceManagerTest : public SettingsAPITest {
protected:
    std::shared_ptr<APIKeyPreferenceManager> loaded(std::vector<ScriptedAnswer> answers)
    {
        backend->script("GET", "/settings/auth", std::move(answers));
        auto manager = APIKeyPreferenceManager::make(client());
        env.settle();
        return manager;
    }

    static ScriptedAnswer answering(const std::string& preference)
    {
        return ScriptedAnswer::json(
            200, envelope(R"({"api_key_preference":")" + preference + R"(","is_authenticated":false})"));
    }

    std::vector<std::string> sentBodies() const
    {
        std::vector<std::string> bodies;
        for (const auto& request : requestsTo("/settings/auth"))
            if (request.method == "PUT")
                bodies.push_back(request.body);
        return bodies;
    }

    bool logged(platform::LogLevel level, std::string_view text) const
    {
        for (const auto& entry : platform->systemLog->entries())
            if (entry.category == "APIKeyPreferenceManager" && entry.level == level
                && entry.message.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(APIKeyPreferenceManagerTest, TheFirstLoadNormalisesKnownValuesAndKeepsTheDefaultOtherwise)
{
    struct Case {
        std::string name;
        ScriptedAnswer answer;
        APIKeyPreference expected;
        std::string loggedError;
    };
    const std::vector<Case> cases = {
        {"the app keys alias", answering("app_keys"), APIKeyPreference::useNuvloCloud, ""},
        {"own keys", answering("own_keys"), APIKeyPreference::useOwnKeys, ""},
        {"capitals", answering("LOCAL"), APIKeyPreference::useLocalModels, "Unknown API key preference 'LOCAL'"},
        {"a refusal", ScriptedAnswer::json(500, "{}"), APIKeyPreference::useLocalModels,
         "Failed to load the API key preference from the backend: Get Auth Settings failed with status 500"},
    };
    for (const auto& testCase : cases) {
        const auto manager = loaded({testCase.answer});
        EXPECT_EQ(manager->preference.get(), testCase.expected) << testCase.name;
        EXPECT_TRUE(manager->isLoaded.get()) << testCase.name;
        EXPECT_TRUE(testCase.loggedError.empty() || logged(platform::LogLevel::error, testCase.loggedError))
            << testCase.name;
    }
    EXPECT_TRUE(sentBodies().empty()) << "a loaded value is never written back";
}

TEST_F(APIKeyPreferenceManagerTest, ASetPublishesAtOnceAndSendsOnlyThePreference)
{
    const auto manager = loaded({answering("local")});
    std::vector<APIKeyPreference> published;
    const auto subscription = manager->preference.subscribeToChanges([&](APIKeyPreference value) { published.push_back(value); });
    manager->setPreference(APIKeyPreference::useAppKeys);
    EXPECT_EQ(published, std::vector{APIKeyPreference::useNuvloCloud});
    manager->setPreference(APIKeyPreference::useOwnKeys);
    env.settle();
    EXPECT_EQ(sentBodies(), (std::vector<std::string>{R"({"api_key_preference":"own_keys"})",
                                                      R"({"api_key_preference":"own_keys"})"}))
        << "each send takes the preference as it is when it runs";

    manager->setPreference(APIKeyPreference::useAppKeys);
    env.settle();
    EXPECT_EQ(json::parse(sentBodies().back()), json::parse(R"({"api_key_preference":"nuvlo_cloud"})"));
}

TEST_F(APIKeyPreferenceManagerTest, ASetWhileTheFirstLoadWaitsOutlivesItsOlderAnswer)
{
    auto slow = answering("local");
    slow.delay = 5s;
    backend->script("GET", "/settings/auth", {slow});
    const auto manager = APIKeyPreferenceManager::make(client());
    env.settle();
    EXPECT_FALSE(manager->isLoaded.get());
    manager->setPreference(APIKeyPreference::useOwnKeys);
    env.fastForwardBy(6s);
    EXPECT_TRUE(manager->isLoaded.get());
    EXPECT_EQ(manager->preference.get(), APIKeyPreference::useOwnKeys);
    EXPECT_EQ(sentBodies(), std::vector<std::string>{R"({"api_key_preference":"own_keys"})"});
}

} // namespace
} // namespace nuvlo::testing
