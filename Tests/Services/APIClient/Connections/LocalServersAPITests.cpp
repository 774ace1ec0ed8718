// The local tool server operations against the stand-in backend: paths, bodies, refusals and how
// long each waits for a backend that never answers.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "ConnectionAnswers.h"
#include "Platform/JSON/DecodingError.h"
#include "Platform/Network/NetworkError.h"
#include "Services/APIClient/Connections/LocalServersAPI.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using LocalServersAPITests = BackendClientTest;

using Operation = std::function<boost::asio::awaitable<MCPConnection>(APIClient&)>;

LocalServerRegistration bareRegistration()
{
    return {.friendlyName = "Files", .command = "npx", .args = {"-y", "files"}};
}

const std::string kRoutes[] = {
    "/settings/connections/local_server",
    "/settings/connections/local_server/{id}/companion/start",
    "/settings/connections/local_server/{id}/companion/stop",
    "/settings/connections/local_server/{id}/companion",
    "/settings/connections/local_server/{id}/status",
    "/settings/connections/local_server/{id}/prepare",
    "/settings/connections/local_server/{id}/prepare/cancel",
    "/settings/connections/local_server/{id}/requirements/install",
};

TEST_F(LocalServersAPITests, EachOperationSendsItsMethodPathAndBody)
{
    for (const auto& route : kRoutes)
        backend->script("", route, {ScriptedAnswer::json(200, connectionJSON("l1"))});
    auto full = bareRegistration();
    full.description = "Mine";
    full.cwd = "/srv";
    full.env = {{"MODE", "ro"}};
    full.sourceUrl = "https://example.com/files";
    full.secretEnv = {"API_TOKEN"};
    full.companion = LocalServerCompanionRegistration{.command = "node", .args = {"srv.js"}, .startWithNuvlo = true};
    full.connectionId = "l1";
    full.install = json::LocalServerJSONValue::object({{"npm", json::LocalServerJSONValue::string("files")}});

    EXPECT_EQ(run(registerLocalServer(client(), full)).value().id, "l1");
    run(registerLocalServer(client(), bareRegistration())).value();
    run(startLocalServerCompanion(client(), "l1")).value();
    run(stopLocalServerCompanion(client(), "l1")).value();
    run(setLocalServerCompanionStartWithNuvlo(client(), "l1", false)).value();
    run(localServerStatus(client(), "l/1")).value();
    run(prepareLocalServer(client(), "l1")).value();
    run(cancelPrepareLocalServer(client(), "l1")).value();
    run(installLocalServerRequirement(client(), "l1", "node", "brew install node")).value();

    std::vector<RecordedRequest> sent;
    for (auto& request : backend->requests())
        if (request.path != "/health")
            sent.push_back(std::move(request));
    ASSERT_EQ(sent.size(), 9u);
    std::vector<std::string> lines;
    for (const auto& request : sent)
        lines.push_back(request.method + " " + request.target);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "POST /settings/connections/local_server",
                         "POST /settings/connections/local_server",
                         "POST /settings/connections/local_server/l1/companion/start",
                         "POST /settings/connections/local_server/l1/companion/stop",
                         "PUT /settings/connections/local_server/l1/companion",
                         "GET /settings/connections/local_server/l%2F1/status",
                         "POST /settings/connections/local_server/l1/prepare",
                         "POST /settings/connections/local_server/l1/prepare/cancel",
                         "POST /settings/connections/local_server/l1/requirements/install",
                     }));
    EXPECT_EQ(boost::json::parse(sent[0].body).as_object().size(), 11u) << sent[0].body;
    EXPECT_EQ(sent[1].body, R"({"friendly_name":"Files","command":"npx","args":["-y","files"],"env":{},"secret_env":[]})");
    EXPECT_EQ(sent[4].body, R"({"start_with_nuvlo":false})");
    EXPECT_EQ(sent[8].body, R"({"name":"node","command":"brew install node"})");
    for (const auto index : {2, 3, 6, 7}) {
        EXPECT_EQ(sent[index].body, "") << sent[index].target;
        EXPECT_EQ(sent[index].headers.get("Content-Length").value_or("none"), "0") << sent[index].target;
        EXPECT_EQ(sent[index].headers.get("Content-Type").value_or("none"), "application/json") << sent[index].target;
    }
}

TEST_F(LocalServersAPITests, RefusalsAndMalformedAnswersFailTheCall)
{
    const auto refused = ScriptedAnswer::json(409, R"({"detail":"The companion is already running."})");
    backend->script("POST", "/settings/connections/local_server/{id}/companion/start",
                    {refused, ScriptedAnswer::json(200, R"({"id":"l1"})")});
    backend->script("PUT", "/settings/connections/local_server/{id}/companion", {refused});
    backend->script("GET", "/settings/connections/local_server/{id}/status", {refused});
    EXPECT_EQ(failure(run(startLocalServerCompanion(client(), "l1"))), "The companion is already running.");
    EXPECT_TRUE(run(startLocalServerCompanion(client(), "l1")).failureAs<json::DecodingError>());
    EXPECT_EQ(failure(run(setLocalServerCompanionStartWithNuvlo(client(), "l1", true))),
              "The Nuvlo backend returned an error (HTTP 409).");
    EXPECT_EQ(failure(run(localServerStatus(client(), "l1"))), "The Nuvlo backend returned an error (HTTP 409).");
}

TEST_F(LocalServersAPITests, AHangingBackendIsGivenUpOnAtEachOperationsTimeOut)
{
    for (const auto& route : kRoutes)
        backend->script("", route, {ScriptedAnswer::hanging()});
    struct Case {
        std::string name;
        Operation operation;
        std::chrono::seconds timeout;
        bool transportError;  // else APIError connectionFailed
    };
    const std::vector<Case> cases = {
        {"register", [](APIClient& c) { return registerLocalServer(c, bareRegistration()); }, 240s, true},
        {"start", [](APIClient& c) { return startLocalServerCompanion(c, "l1"); }, 240s, true},
        {"stop", [](APIClient& c) { return stopLocalServerCompanion(c, "l1"); }, 60s, true},
        {"prepare", [](APIClient& c) { return prepareLocalServer(c, "l1"); }, 60s, true},
        {"cancel", [](APIClient& c) { return cancelPrepareLocalServer(c, "l1"); }, 60s, true},
        {"install", [](APIClient& c) { return installLocalServerRequirement(c, "l1", "node", "npm i"); }, 60s, true},
        {"start with", [](APIClient& c) { return setLocalServerCompanionStartWithNuvlo(c, "l1", true); }, 60s, false},
        {"status", [](APIClient& c) { return localServerStatus(c, "l1"); }, 30s, false},
    };
    for (const auto& c : cases) {
        const auto start = env.clock().now();
        auto task = run(c.operation(client()));
        const auto waited = env.clock().now() - start;
        EXPECT_GE(waited, c.timeout) << c.name;
        EXPECT_LT(waited, c.timeout + 1s) << c.name;
        if (c.transportError) {
            const auto error = task.failureAs<net::NetworkError>();
            EXPECT_TRUE(error && error->kind() == net::NetworkFailure::timedOut) << c.name << ": " << failure(task);
        } else {
            const auto error = task.failureAs<APIError>();
            EXPECT_TRUE(error && error->kind() == APIError::Kind::connectionFailed) << c.name << ": " << failure(task);
        }
    }
}

} // namespace
} // namespace nuvlo::testing
