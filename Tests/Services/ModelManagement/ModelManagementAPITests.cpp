// Download progress and the model log stream against the stand-in backend.
#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Services/ModelManagement/ModelManagementAPI.h"
#include "Services/ModelManagement/ModelProgressCache.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using testing::StartedTask;

const std::string progressPath = "/models/predefined/whisper/large-v3/download/progress";
const std::string logsPath = "/models/predefined/whisper/large-v3/logs";

RandomDraw always(int value)
{
    return [value](int) { return value; };
}

class ModelManagementAPITests : public testing::BackendClientTest {
protected:
    ModelManagementAPITests() { run(client().updatePortAndCheckStatus()); }

    StartedTask<boost::json::object> fetchProgress(RandomDraw draw = always(1))
    {
        return run(fetchModelDownloadProgressMetadata(client(), "whisper", "large-v3", std::move(draw)));
    }

    std::size_t progressLogLines() const
    {
        std::size_t count = 0;
        for (const auto& line : logLines())
            count += line.starts_with("📤 GET request for model progress metadata: ");
        return count;
    }
};

boost::asio::awaitable<void> collect(runtime::AsyncStream<std::string> stream, std::shared_ptr<std::vector<std::string>> lines)
{
    while (auto line = co_await stream.next())
        lines->push_back(*line);
}

TEST_F(ModelManagementAPITests, SystemInfoKeepsItsCamelCaseKeys)
{
    backend->script("GET", "/models/system-info", {ScriptedAnswer::json(200, R"({"totalRamGB":32,"isAppleSilicon":true,
        "gpuAvailable":true,"gpuBackend":"metal","platform":"darwin","machine":"arm64"})"),
        ScriptedAnswer::json(200, R"({"totalRamGB":8,"isAppleSilicon":false,"gpuAvailable":false,"platform":"linux","machine":"x86_64"})"),
        ScriptedAnswer::json(200, R"({"totalRamGB":8,"isAppleSilicon":false,"gpuAvailable":false,"machine":"x86_64"})")});
    const auto mac = run(getSystemInfo(client())).value();
    EXPECT_EQ(mac.totalRamGB, 32);
    EXPECT_EQ(mac.gpuBackend, "metal");
    const auto pc = run(getSystemInfo(client())).value();
    EXPECT_EQ(pc.gpuBackend, std::nullopt);
    EXPECT_EQ(json::encodeJSON(pc), R"({"totalRamGB":8,"isAppleSilicon":false,"gpuAvailable":false,"platform":"linux","machine":"x86_64"})");
    auto missing = run(getSystemInfo(client()));
    const auto error = missing.failureAs<json::DecodingError>();
    ASSERT_TRUE(error) << failure(missing);
    EXPECT_NE(std::string(error->what()).find("platform"), std::string::npos);
}

TEST_F(ModelManagementAPITests, ProgressIsTheBackendsObjectFetchedWithoutWaiting)
{
    backend->script("GET", progressPath, {ScriptedAnswer::json(200, R"({"status":"downloading","progress":0.25,"eta":null})")});
    auto task = fetchProgress();
    EXPECT_EQ(json::write(task.value()), R"({"status":"downloading","progress":0.25,"eta":null})");
    const auto requests = requestsTo(progressPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.get("Connection"), "keep-alive");
    EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(ModelManagementAPITests, ProgressAnswersThatAreNotAnObjectFail)
{
    struct Case {
        ScriptedAnswer answer;
        APIError::Kind kind;
        std::string message;
    };
    const std::vector<Case> cases = {
        {ScriptedAnswer::json(404, R"({"status":"not_found"})"), APIError::Kind::serverError,
         "The Nuvlo backend returned an error (HTTP 404)."},
        {ScriptedAnswer::json(200, R"([{"status":"downloading"}])"), APIError::Kind::decodingFailed,
         "Could not parse the Nuvlo backend's response: Progress response is not a dictionary"},
        {ScriptedAnswer::json(200, R"("downloading")"), APIError::Kind::decodingFailed,
         "Could not parse the Nuvlo backend's response: Progress response is not a dictionary"},
        {ScriptedAnswer::text(200, "<html>"), APIError::Kind::connectionFailed, ""},
        {ScriptedAnswer::garbageBytes("SSH-2.0\r\n\r\n"), APIError::Kind::invalidResponse,
         "The Nuvlo backend returned a response that could not be understood."},
        {ScriptedAnswer::dropped(), APIError::Kind::connectionFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.empty() ? "connection failure" : c.message);
        backend->script("GET", progressPath, {c.answer});
        const auto error = fetchProgress().failureAs<APIError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.kind);
        if (!c.message.empty()) {
            EXPECT_EQ(error->message(), c.message);
        }
    }
}

TEST_F(ModelManagementAPITests, ProgressGivesUpAfterFiveSeconds)
{
    backend->script("GET", progressPath, {ScriptedAnswer::hanging()});
    const auto before = env.clock().now();
    auto task = fetchProgress();
    EXPECT_EQ(task.failureAs<APIError>().value().kind(), APIError::Kind::connectionFailed);
    const auto waited = env.clock().now() - before;
    EXPECT_GE(waited, 5s);
    EXPECT_LT(waited, 6s);
}

TEST_F(ModelManagementAPITests, ProgressWhileTheBackendIsDownFailsAtOnce)
{
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    run(client().updatePortAndCheckStatus());
    const auto before = env.clock().now();
    EXPECT_EQ(fetchProgress().failureAs<APIError>().value().kind(), APIError::Kind::backendNotAvailable);
    EXPECT_EQ(env.clock().now(), before);
    EXPECT_TRUE(requestsTo(progressPath).empty());
}

TEST_F(ModelManagementAPITests, OnlyTheDrawOfZeroLogsTheProgressRequest)
{
    backend->script("GET", progressPath, {ScriptedAnswer::json(200, R"({"status":"completed"})")});
    std::vector<int> bounds;
    for (int value = 0; value < 5; ++value)
        fetchProgress([&bounds, value](int bound) {
            bounds.push_back(bound);
            return value;
        }).value();
    EXPECT_EQ(bounds, std::vector<int>(5, 5));
    EXPECT_EQ(progressLogLines(), 1u);
    EXPECT_EQ(logLines().back(), "📤 GET request for model progress metadata: " + progressPath);

    // The system's draw logs about one call in five.
    std::size_t draws[5] = {};
    const auto draw = systemRandomDraw();
    for (int i = 0; i < 5000; ++i)
        ++draws[draw(5)];
    for (const auto count : draws)
        EXPECT_NEAR(double(count), 1000.0, 150.0);
}

TEST_F(ModelManagementAPITests, IdentifiersAreOneSegmentEach)
{
    backend->script("GET", "/models/predefined/custom%2Fmlx/q4%3Fx/download/progress", {ScriptedAnswer::json(200, "{}")});
    EXPECT_TRUE(run(fetchModelDownloadProgressMetadata(client(), "custom/mlx", "q4?x", always(1))).value().empty());
    for (const auto& [type, variant] : std::vector<std::pair<std::string, std::string>>{{"", "base"}, {"whisper", ".."}, {".", "base"}}) {
        auto task = run(fetchModelDownloadProgressMetadata(client(), type, variant, always(0)));
        EXPECT_EQ(task.failureAs<APIError>().value().kind(), APIError::Kind::invalidURL);
    }
    EXPECT_EQ(backend->requestCount(), requestsTo("/health").size() + 1);
    EXPECT_EQ(progressLogLines(), 0u);
}

TEST_F(ModelManagementAPITests, LogLinesReachTheConsumerWhileTheBackendIsStillWriting)
{
    backend->script("GET", logsPath,
                    {ScriptedAnswer::inPieces({"data: {\"log\":\"Downloading 10%\"}\n",
                                               "event: progress\n\ndata: {\"log\":\"skipped\",\"percent\":20}\n"
                                               "data:{\"log\":\"no blank\"}\ndata: [\"log\"]\ndata: {\"line\":\"x\"}\n"
                                               "data: not json\ndata: {\"log\":\"Downloading 60%\"}\n",
                                               "data: {\"log\":\"Done\",\"level\":\"info\"}\r\n"},
                                              10s, "text/event-stream")});
    auto lines = std::make_shared<std::vector<std::string>>();
    StartedTask<void> consumer(collect(streamModelLogs(client(), "whisper", "large-v3"), lines));

    ASSERT_TRUE(env.runUntil([&] { return lines->size() == 1 && backend->pendingDelays() == 1; }));
    EXPECT_EQ(lines->back(), "Downloading 10%");
    env.fastForwardBy(10s);
    ASSERT_TRUE(env.runUntil([&] { return lines->size() == 2 && backend->pendingDelays() == 1; }));
    EXPECT_EQ(lines->back(), "Downloading 60%");
    EXPECT_FALSE(consumer.done());
    env.fastForwardBy(10s);
    ASSERT_TRUE(env.runUntil([&] { return consumer.done(); }));
    EXPECT_FALSE(consumer.failed());
    EXPECT_EQ(*lines, (std::vector<std::string>{"Downloading 10%", "Downloading 60%", "Done"}));
    EXPECT_EQ(requestsTo(logsPath).size(), 1u);
    for (const auto& line : logLines())
        EXPECT_FALSE(line.starts_with("❌")) << line;
}

TEST_F(ModelManagementAPITests, ConsumerThatStopsListeningDropsTheLogConnection)
{
    backend->script("GET", logsPath, {ScriptedAnswer::inPieces({"data: {\"log\":\"one\"}\n", "data: {\"log\":\"two\"}\n"}, 60s)});
    auto lines = std::make_shared<std::vector<std::string>>();
    StartedTask<void> consumer(collect(streamModelLogs(client(), "whisper", "large-v3"), lines));
    ASSERT_TRUE(env.runUntil([&] { return lines->size() == 1; }));

    consumer.cancel();
    ASSERT_TRUE(env.runUntil([&] { return consumer.done() && backend->droppedByClient() == 1; }));
    EXPECT_EQ(*lines, std::vector<std::string>{"one"});
}

TEST_F(ModelManagementAPITests, LogStreamFailuresAreLoggedAndEndTheStream)
{
    backend->script("GET", logsPath, {ScriptedAnswer::dropped()});
    for (const auto& variant : {std::string("large-v3"), std::string("..")}) {
        SCOPED_TRACE(variant);
        auto lines = std::make_shared<std::vector<std::string>>();
        const auto logged = logLines().size();
        StartedTask<void> consumer(collect(streamModelLogs(client(), "whisper", variant), lines));
        ASSERT_TRUE(env.runUntil([&] { return consumer.done(); }));
        EXPECT_FALSE(consumer.failed());
        EXPECT_TRUE(lines->empty());
        const auto after = logLines();
        ASSERT_EQ(after.size(), logged + 1);
        EXPECT_TRUE(after.back().starts_with("❌ Log streaming error: ")) << after.back();
    }
    // Only the valid variant was sent: on the connection kept from the availability probe, and,
    // since that one was closed without an answer, once more on a fresh one.
    EXPECT_EQ(requestsTo(logsPath).size(), 2u);
}

TEST(ModelProgressCacheTests, KeysAreTypeDashVariantInOneProcessWideMap)
{
    EXPECT_EQ(ModelProgressCache::key("whisper", "large-v3"), "whisper-large-v3");
    ModelProgressCache::shared()[ModelProgressCache::key("whisper", "base")] = 0.5;
    EXPECT_EQ(ModelProgressCache::shared().at("whisper-base"), 0.5);
    ModelProgressCache::shared().erase("whisper-base");
}

} // namespace
} // namespace nuvlo
