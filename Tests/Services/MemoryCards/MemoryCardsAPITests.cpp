// The memory-card calls against the stand-in backend, with the lines they log.
#include <gtest/gtest.h>

#include <mutex>

#include "Platform/JSON/Coding.h"
#include "Services/MemoryCards/MemoryCardsAPI.h"
#include "Support/BackendClientTest.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {
namespace {

using testing::ScriptedAnswer;

const std::string settingsJSON = R"({"enabled_sources":["mail","calendar"],"history_days":30,"carding_enabled":true,
    "carding_interval_minutes":60,"limit_per_source_per_pass":200,"narrative_enabled":false,"narrative_model":"qwen3:8b",
    "narrative_mode":"scheduled","narrative_scheduled_time":"02:00","narrative_interval_minutes":240,
    "narrative_batch_size":20,"narrative_max_attempts":3,"narrative_max_records":500})";

DerozuSettingsData settings()
{
    return {{"mail", "calendar"}, 30, true, 60, 200, false, "qwen3:8b", "scheduled", "02:00", 240, 20, 3, 500};
}

class MemoryCardsAPITests : public testing::BackendClientTest {
protected:
    MemoryCardsAPITests()
    {
        run(client().updatePortAndCheckStatus());
        tap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
            if (entry.context == "APIClient") {
                std::lock_guard lock(mutex_);
                lines_.push_back(entry.text);
            }
        });
    }

    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clearLines()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
    runtime::Subscription tap_;
};

TEST_F(MemoryCardsAPITests, SettingsAreReadAndWrittenWithTheirLines)
{
    backend->script("GET", "/settings/derozu", {ScriptedAnswer::json(200, R"({"settings":)" + settingsJSON + "}")});
    EXPECT_EQ(run(getDerozuSettings(client())).value(), settings());

    auto edited = settings();
    edited.narrativeEnabled = true;
    std::string stored = settingsJSON;
    stored.replace(stored.find("\"narrative_enabled\":false"), 25, "\"narrative_enabled\":true");
    backend->script("PUT", "/settings/derozu", {ScriptedAnswer::json(200, R"({"updated_settings":)" + stored + "}")});
    EXPECT_EQ(run(updateDerozuSettings(client(), edited)).value(), edited);
    const auto requests = requestsTo("/settings/derozu");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(json::parse(requests[1].body), json::parse(stored));
    EXPECT_EQ(lines(), (std::vector<std::string>{"[INFO] 📤 GET request for Derozu settings: /settings/derozu",
                                                 "[INFO] 📤 PUT request to update Derozu settings: /settings/derozu"}));
}

TEST_F(MemoryCardsAPITests, SettingsLackingAnyKeyFailWithOneErrorLine)
{
    const auto complete = json::parse(settingsJSON).as_object();
    for (const auto& member : complete) {
        SCOPED_TRACE(std::string(member.key()));
        auto lacking = complete;
        lacking.erase(member.key());
        backend->script("GET", "/settings/derozu", {ScriptedAnswer::json(200, R"({"settings":)" + json::write(lacking) + "}")});
        clearLines();
        auto task = run(getDerozuSettings(client()));
        const auto error = task.failureAs<json::DecodingError>();
        ASSERT_TRUE(error) << failure(task);
        EXPECT_NE(std::string(error->what()).find(member.key()), std::string::npos);
        const auto logged = lines();
        ASSERT_EQ(logged.size(), 2u);
        EXPECT_EQ(logged[1], std::string("[ERROR] ❌ Failed to fetch Derozu settings: ") + error->what());
    }
    backend->script("PUT", "/settings/derozu", {ScriptedAnswer::json(200, R"({"status":"ok","settings":)" + settingsJSON + "}")});
    clearLines();
    EXPECT_TRUE(run(updateDerozuSettings(client(), settings())).failureAs<json::DecodingError>());
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_TRUE(lines()[1].starts_with("[ERROR] ❌ Failed to update Derozu settings: "));
}

TEST_F(MemoryCardsAPITests, CommandsPostAnEmptyObjectAndReturnTheMessage)
{
    struct Case {
        std::function<boost::asio::awaitable<std::optional<std::string>>(APIClient&)> command;
        std::string path;
        std::string line;
        std::string failurePrefix;
    };
    const std::vector<Case> cases = {
        {runDerozuCardingNow, "/settings/derozu/carding/run-now", "run Derozu carding pass", "❌ Failed to run Derozu carding pass: "},
        {runDerozuNarrativeNow, "/settings/derozu/narrative/run-now", "run Derozu narrative pass",
         "❌ Failed to run Derozu narrative pass: "},
        {retryFailedDerozuNarratives, "/settings/derozu/narrative/retry-failed", "retry failed Derozu narratives",
         "❌ Failed to retry failed Derozu narratives: "},
        {cancelDerozuNarrative, "/settings/derozu/narrative/cancel", "cancel Derozu narrative pass",
         "❌ Failed to cancel Derozu narrative pass: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        clearLines();
        backend->script("POST", c.path, {ScriptedAnswer::json(200, "{}"), ScriptedAnswer::json(200, R"({"status":"error","message":"Busy"})"),
                                         ScriptedAnswer::json(500, "{}")});
        EXPECT_EQ(run(c.command(client())).value(), std::nullopt);
        EXPECT_EQ(run(c.command(client())).value(), "Busy");
        EXPECT_EQ(failure(run(c.command(client()))), "The Nuvlo backend returned an error (HTTP 500).");
        const auto requests = requestsTo(c.path);
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].body, "{}");
        EXPECT_EQ(requests[0].headers.get("Content-Type"), "application/json");
        const auto request = "[INFO] 📤 POST request to " + c.line + ": " + c.path;
        EXPECT_EQ(lines(), (std::vector<std::string>{request, request, request,
                                                     "[ERROR] " + c.failurePrefix + "The Nuvlo backend returned an error (HTTP 500)."}));
    }
}

TEST_F(MemoryCardsAPITests, ProgressPollsQuietlyUntilOneFails)
{
    backend->script("GET", "/settings/derozu/narrative/progress",
                    {ScriptedAnswer::json(200, R"({"active":true,"total":10,"processed":4,"finalized":3,"still_open":1,"failed":0,"remaining":6})"),
                     ScriptedAnswer::json(200, R"({"active":true,"total":10,"processed":5,"finalized":4,"still_open":1,"failed":0,
                         "remaining":5,"eta_seconds":12.5,"last_error":"timeout","canceling":false,"analysis_concurrency":2,
                         "processing_strategy":"batched"})"),
                     ScriptedAnswer::json(200, R"({"active":true,"total":10,"processed":5,"finalized":4,"failed":0,"remaining":5})")});
    const auto first = run(getNarrativeProgress(client())).value();
    EXPECT_EQ(first.remaining, 6);
    EXPECT_EQ(first.etaSeconds, std::nullopt);
    EXPECT_EQ(first.canceling, std::nullopt);
    EXPECT_EQ(first.processingStrategy, std::nullopt);
    const auto second = run(getNarrativeProgress(client())).value();
    EXPECT_EQ(second.etaSeconds, 12.5);
    EXPECT_EQ(second.analysisConcurrency, 2);
    EXPECT_TRUE(lines().empty());

    auto task = run(getNarrativeProgress(client()));
    ASSERT_TRUE(task.failureAs<json::DecodingError>());
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_TRUE(lines()[0].starts_with("[ERROR] ❌ Failed to fetch narrative progress: ")) << lines()[0];
    EXPECT_NE(lines()[0].find("still_open"), std::string::npos);
}

TEST_F(MemoryCardsAPITests, StatsAreTheAnswerItself)
{
    backend->script("GET", "/settings/derozu/stats", {ScriptedAnswer::json(200, R"({"collected":12,"summarized":8,"awaiting_summary":3,
        "awaiting_retry":1,"failed":0,"awaiting_collection":5,"by_source":[{"kind":"mail","collected":12,"awaiting_collection":5}]})")});
    const auto stats = run(getDerozuStats(client())).value();
    EXPECT_EQ(stats, (DerozuStatsData{12, 8, 3, 1, 0, 5, {{"mail", 12, 5}}}));
    EXPECT_EQ(lines(), std::vector<std::string>{"[INFO] 📤 GET request for Derozu stats: /settings/derozu/stats"});
}

TEST_F(MemoryCardsAPITests, WhileTheBackendIsMarkedDownNothingIsLoggedOrSent)
{
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    run(client().updatePortAndCheckStatus());
    const auto sent = backend->requestCount();
    const auto before = env.clock().now();
    auto notAvailable = [](auto task) { return task.template failureAs<APIError>().value().kind() == APIError::Kind::backendNotAvailable; };
    EXPECT_TRUE(notAvailable(run(getDerozuSettings(client()))));
    EXPECT_TRUE(notAvailable(run(updateDerozuSettings(client(), settings()))));
    EXPECT_TRUE(notAvailable(run(getDerozuStats(client()))));
    EXPECT_TRUE(notAvailable(run(runDerozuCardingNow(client()))));
    EXPECT_TRUE(notAvailable(run(runDerozuNarrativeNow(client()))));
    EXPECT_TRUE(notAvailable(run(retryFailedDerozuNarratives(client()))));
    EXPECT_TRUE(notAvailable(run(cancelDerozuNarrative(client()))));
    EXPECT_TRUE(notAvailable(run(getNarrativeProgress(client()))));
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(backend->requestCount(), sent);
    EXPECT_EQ(env.clock().now(), before);
}

TEST(MemoryCardRecordTests, SettingsDifferingOnlyInSourceOrderAreUnequal)
{
    auto reordered = settings();
    std::swap(reordered.enabledSources[0], reordered.enabledSources[1]);
    EXPECT_NE(reordered, settings());
    EXPECT_EQ(settings(), settings());
    auto changed = settings();
    changed.narrativeMaxRecords = 501;
    EXPECT_NE(changed, settings());
}

} // namespace
} // namespace nuvlo
