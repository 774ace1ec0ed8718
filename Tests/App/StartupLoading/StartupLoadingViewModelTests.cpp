#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/StartupLoading/StartupLoadingViewModel.h"
#include "Services/APIClient/APIError.h"
#include "Support/RuntimeTestEnvironment.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;

// A backend that answers its start-up status from `answersFrom` seconds on with a message that
// may change over time; before that every poll fails.
struct ScriptedStatus {
    std::optional<double> answersFrom;
    std::function<std::string(double)> message = [](double) { return std::string("Loading models"); };
};

class StartupLoadingViewModelTest : public testing::RuntimeTest {
protected:
    double elapsed() { return std::chrono::duration<double>(env.clock().now() - start).count(); }

    std::shared_ptr<StartupLoadingViewModel> make(ScriptedStatus script)
    {
        auto model = StartupLoadingViewModel::make([this, script]() -> boost::asio::awaitable<StartupStatusResponse> {
            const double at = elapsed();
            ++polls;
            if (!script.answersFrom || at < *script.answersFrom)
                throw APIError::backendNotAvailable();
            co_return StartupStatusResponse{script.message(at)};
        });
        model->onCompletionCallback = [this] { completions.push_back(elapsed()); };
        model->onMessageChanged = [this](const std::string& message) { messages.emplace_back(elapsed(), message); };
        return model;
    }

    // Starts monitoring now, reports "drawnIn" at `drawnAt` (if any) and runs to `until`.
    void run(StartupLoadingViewModel& model, std::optional<double> drawnAt, double until)
    {
        start = env.clock().now();
        model.startMonitoring();
        if (drawnAt) {
            advanceTo(*drawnAt);
            model.markDrawnIn();
        }
        advanceTo(until);
    }

    void advanceTo(double seconds)
    {
        const auto target = start + std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(seconds));
        env.fastForwardBy(target - env.clock().now());
    }

    runtime::TimePoint start = env.clock().now();
    int polls = 0;
    std::vector<double> completions;
    std::vector<std::pair<double, std::string>> messages;
};

TEST_F(StartupLoadingViewModelTest, CompletesOnItsScheduleForEachBackend)
{
    const auto launchingFrom3 = [](double at) { return std::string(at >= 3.0 ? "Launching interface" : "Starting services"); };
    struct Case {
        const char* name;
        ScriptedStatus status;
        std::optional<double> drawnAt;
        double completesAt;
    };
    const std::vector<Case> cases{
        {"ready at 3 s, drawn long before", {0.0, launchingFrom3}, 1.0, 3.5},
        {"ready at 3 s, drawn just before", {0.0, launchingFrom3}, 3.4, 5.4},
        {"answers at 4 s, never ready", {4.0}, 1.0, 15.0},
        {"first answer at 42 s", {42.0}, 1.0, 45.0},
        {"never answers", {}, 1.0, 120.0},
        {"ready but the page never draws", {0.0, launchingFrom3}, std::nullopt, 15.0},
        {"the phrase in other letter case", {0.0, [](double) { return std::string("launching Interface"); }}, 1.0, 15.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        completions.clear();
        auto model = make(c.status);
        run(*model, c.drawnAt, 200);
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_NEAR(completions[0], c.completesAt, 1e-6);
        EXPECT_TRUE(model->didComplete());
        EXPECT_FALSE(model->isMonitoring());
    }
}

TEST_F(StartupLoadingViewModelTest, ShowsTheSlowStartTextUntilTheBackendFirstAnswers)
{
    auto model = make({42.0});
    run(*model, 1.0, 60);
    using Shown = std::vector<std::pair<double, std::string>>;
    EXPECT_EQ(messages, (Shown{{15.0, StartupLoadingViewModel::slowStartMessage}, {42.0, "Loading models"}}));
    // The poll stopped with completion at 45 s.
    const int pollsAtEnd = polls;
    advanceTo(80);
    EXPECT_EQ(polls, pollsAtEnd);
}

TEST_F(StartupLoadingViewModelTest, ReportsOnlyChangedMessagesAndReadinessOnlyOnce)
{
    auto model = make({0.0, [](double at) { return std::string(at >= 3.0 ? "Launching interface" : "Starting services"); }});
    run(*model, 1.0, 2.9);
    EXPECT_FALSE(model->hideWhenReady());
    advanceTo(60);
    using Shown = std::vector<std::pair<double, std::string>>;
    EXPECT_EQ(messages, (Shown{{0.5, "Starting services"}, {3.0, "Launching interface"}}));
    EXPECT_TRUE(model->hideWhenReady());
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(StartupLoadingViewModelTest, CompletesOnceWhateverEndsItFirst)
{
    auto model = make({0.0, [](double) { return std::string("Launching interface"); }});
    run(*model, 0.1, 1.0);
    // The window's close control ends it early; the ready path and the fail-safe find it done.
    model->complete();
    model->complete();
    advanceTo(200);
    EXPECT_EQ(completions, std::vector<double>{1.0});
}

TEST_F(StartupLoadingViewModelTest, StoppedMonitoringDisarmsTheFailsafe)
{
    auto model = make({});
    run(*model, std::nullopt, 10);
    model->stopMonitoring();
    const int pollsAtStop = polls;
    advanceTo(200);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(polls, pollsAtStop);
    EXPECT_EQ(model->currentMessage(), StartupLoadingViewModel::initialMessage);
}

TEST_F(StartupLoadingViewModelTest, ARestartedMonitorKeepsOnePollAndTheEarlierCheck)
{
    auto model = make({});
    run(*model, std::nullopt, 10);
    model->startMonitoring();
    advanceTo(11);
    // One poll every 0.5 s: twenty by 10 s, two more by 11 s.
    EXPECT_EQ(polls, 22);
    // The first check (15 s after the first start) still shows the slow-start text.
    advanceTo(15);
    EXPECT_EQ(model->currentMessage(), StartupLoadingViewModel::slowStartMessage);
    // The restarted clock decides the end: 120 s after the second start.
    advanceTo(129);
    EXPECT_TRUE(completions.empty());
    advanceTo(131);
    EXPECT_EQ(completions.size(), 1u);
}

} // namespace
} // namespace nuvlo
