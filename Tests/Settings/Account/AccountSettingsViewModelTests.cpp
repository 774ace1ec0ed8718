// The account pane's model over a real account session, against a stand-in account service and
// the fixture's stand-in backend, in virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/Auth/AccountItemsInMemory.h"
#include "Services/Auth/AuthService.h"
#include "Services/Preferences/APIKeyPreferenceManager.h"
#include "Settings/Account/AccountSettingsViewModel.h"
#include "Support/SharedDateFormatters.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

constexpr auto accountUser = R"({"id":"u1","email":"a@example.com","created_at":"2024-05-01T12:00:00Z"})";
constexpr auto accountUsage =
    R"({"period_start":"2024-03-01T23:30:00Z","period_end":"2024-03-31 23:30:00","total_cost_usd":1.25,)"
    R"("total_input_tokens":12000,"total_output_tokens":345,"events_count":3,"usage_by_model":{"m":{"input_tokens":1,"output_tokens":2,"cost_usd":0.5}}})";

class AccountSettingsViewModelTest : public BackendClientTest {
protected:
    AccountSettingsViewModelTest()
    {
        platform::installEnvironment(headless.environment());
        for (const std::string method : {"PUT", "POST", "DELETE"})
            backend->script(method, method == "PUT" ? "/settings/auth" : "/settings/auth/token",
                            {ScriptedAnswer::json(200, R"({"status":"success"})")});
    }

    void makeSession(std::optional<StoredAccountCredentials> stored)
    {
        // The earlier model and session hold the earlier manager.
        model.reset();
        session.reset();
        backend->script("GET", "/settings/auth",
                        {ScriptedAnswer::json(200, R"({"status":"success","settings":{"api_key_preference":"own_keys","is_authenticated":false}})")});
        preferences = APIKeyPreferenceManager::make(client());
        env.settle();
        AuthService::Configuration configuration;
        configuration.accountServiceURL = accounts.url();
        configuration.backend = &client();
        configuration.preferences = preferences.get();
        credentialItems.store(stored);
        credentialItems.configure(configuration);
        configuration.log = log;
        session = std::make_unique<AuthService>(std::move(configuration));
        model = std::make_shared<AccountSettingsViewModel>(*session, *preferences, accounts.url());
    }

    platform::headless::HeadlessPlatform headless{
        platform::headless::HeadlessBundle::forExecutable(home.path() / "NuvloClient.app/Contents/MacOS/NuvloClient"),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>()};
    StandInBackend accounts;
    AccountItemsInMemory credentialItems;
    std::unique_ptr<AuthService> session;
    std::shared_ptr<APIKeyPreferenceManager> preferences;
    std::shared_ptr<AccountSettingsViewModel> model;
};

TEST(AccountSettingsFormatting, TokenTotalsTakeTheirInclusiveThresholds)
{
    const std::vector<std::pair<std::int64_t, std::string>> cases = {
        {0, "0"}, {999, "999"}, {1'000, "1.0K"}, {12'345, "12.3K"}, {999'999, "1000.0K"}, {1'000'000, "1.0M"}, {1'500'000, "1.5M"}, {-5, "-5"}};
    for (const auto& [total, text] : cases)
        EXPECT_EQ(AccountSettingsViewModel::formatTokenTotal(total), text) << total;
}

TEST_F(AccountSettingsViewModelTest, UsageIsFetchedWithTheStoredTokenAndFormattedInUTC)
{
    ::setenv("TZ", "Pacific/Kiritimati", 1);
    accounts.script("GET", "/usage/current", {ScriptedAnswer::json(200, accountUsage), ScriptedAnswer::json(500, "{}")});
    makeSession(StoredAccountCredentials{"usage-a", "usage-r"});
    run(model->loadUsage()).value();
    ::unsetenv("TZ");

    EXPECT_EQ(accounts.requests().at(0).headers.get("Authorization"), "Bearer usage-a");
    EXPECT_EQ(model->currentPeriodFormatted(), "Mar 1 - Mar 31");
    EXPECT_EQ(model->totalTokensFormatted(), "12.3K");
    EXPECT_EQ(model->totalCostUsd, 1.25);
    EXPECT_EQ(model->usageByModel.size(), 1u);
    EXPECT_FALSE(model->isLoadingUsage);

    run(model->loadUsage()).value();
    EXPECT_EQ(model->totalTokensFormatted(), "12.3K") << "a failed fetch keeps the figures";
    EXPECT_EQ(headless.processInfo->capturedOutput()->text(), "Failed to load usage: Server error (code: 500)\n");

    makeSession(std::nullopt);
    run(model->loadUsage()).value();
    EXPECT_EQ(accounts.requestCount(), 2u) << "nothing stored: no request";
}

// Before the usage loads the period is today, by the client's own clock, set as it may be.
TEST_F(AccountSettingsViewModelTest, BeforeTheUsageLoadsThePeriodIsTodayOnTheClientsClock)
{
    env.clock().setWallClockBy(std::chrono::hours(24 * 40));
    makeSession(std::nullopt);
    const auto sinceEpoch = std::chrono::duration<double, std::milli>(env.clock().wallNow().time_since_epoch());
    const auto today = SharedDateFormatters::monthDayInUTC().format(sinceEpoch.count());
    EXPECT_EQ(model->currentPeriodFormatted(), today + " - " + today);
}

TEST_F(AccountSettingsViewModelTest, ASignInReloadsTheFieldsOnceTheSessionIsQuiet)
{
    accounts.script("POST", "/auth/login/email",
                    {ScriptedAnswer::json(200, R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":900})")});
    accounts.script("GET", "/auth/me", {ScriptedAnswer::json(200, accountUser)});
    accounts.script("GET", "/usage/current", {ScriptedAnswer::json(200, accountUsage)});
    makeSession(std::nullopt);
    model->loadAuthStateIfNeeded();
    EXPECT_TRUE(model->hasLoadedAuthState);
    EXPECT_FALSE(model->isAuthenticated);

    run(session->login("a@example.com", "pw")).value();
    EXPECT_FALSE(model->isAuthenticated) << "not before 100 ms of quiet";
    env.fastForwardBy(99ms);
    EXPECT_FALSE(model->isAuthenticated);
    run([](AccountSettingsViewModel* watched) -> boost::asio::awaitable<void> {
        while (watched->usageByModel.empty())
            co_await runtime::sleepFor(10ms);
    }(model.get())).value();
    EXPECT_TRUE(model->isAuthenticated);
    EXPECT_EQ(model->userEmail, "a@example.com");
    const auto requests = accounts.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const RecordedRequest& r) { return r.path == "/usage/current"; }), 1);
}

TEST_F(AccountSettingsViewModelTest, APreferenceChoiceGoesToTheManagerAndOnlyACloudChoiceLoadsTheAccount)
{
    struct Case {
        std::function<void(AccountSettingsViewModel&)> choose;
        APIKeyPreference stored;
        bool loadsAccount;
    };
    const std::vector<Case> cases = {
        {[](auto& m) { m.setAPIKeyPreference(APIKeyPreference::useAppKeys); }, APIKeyPreference::useNuvloCloud, true},
        {[](auto& m) { m.setAPIKeyPreference(APIKeyPreference::useOwnKeys); }, APIKeyPreference::useOwnKeys, false},
        {[](auto& m) { m.setAPIKeyPreference(APIKeyPreference::useLocalModels); }, APIKeyPreference::useLocalModels, false},
        {[](auto& m) { m.selectNuvloCloudAccess(); }, APIKeyPreference::useNuvloCloud, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        makeSession(std::nullopt);
        EXPECT_EQ(model->apiKeyPreference, APIKeyPreference::useOwnKeys) << "the manager's loaded value";
        cases[i].choose(*model);
        env.settle();
        EXPECT_EQ(preferences->preference.get(), cases[i].stored) << i;
        EXPECT_EQ(model->apiKeyPreference, cases[i].stored) << i;
        EXPECT_EQ(model->hasLoadedAuthState, cases[i].loadsAccount) << i;
    }
}

TEST_F(AccountSettingsViewModelTest, APreferenceSetElsewhereReachesThePane)
{
    makeSession(std::nullopt);
    int announcements = 0;
    const auto subscription = model->changed().subscribe([&] { ++announcements; });
    preferences->setPreference(APIKeyPreference::useLocalModels);
    EXPECT_EQ(model->apiKeyPreference, APIKeyPreference::useLocalModels);
    EXPECT_EQ(announcements, 1);
}

} // namespace
} // namespace nuvlo::testing
