// A validation session run as the NuvloClient executable against a backend that is already up (or
// not listening): the probe says whether the first health probe was answered, is written once, and
// the session ends at a signal.
#include <algorithm>
#include <csignal>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "App/Runtime/ClientProcess.h"
#include "App/Runtime/ManifestFixture.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Runtime/Clock.h"
#include "Support/ProcessWaiting.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using testing::ClientProcess;
using testing::ManifestFixture;
using testing::eventually;
using testing::fileContents;

struct SessionCase {
    const char* name;
    bool backendListens;
};

void PrintTo(const SessionCase& the, std::ostream* out) { *out << the.name; }

class ValidationSessionProcessTests : public ::testing::TestWithParam<SessionCase> {};

TEST_P(ValidationSessionProcessTests, TheProbeSaysWhetherTheBackendAnsweredAndIsWrittenOnce)
{
    testing::TemporaryDirectory home;
    testing::StandInBackend backend(std::make_shared<runtime::SystemClock>());
    backend.serveBackendRoutes();
    if (!GetParam().backendListens)
        backend.stopListening();
    ManifestFixture fixture(home.path());
    fs::create_directories(fixture.sessionRoot());
    fixture.json()["backendURL"] = backend.url();
    const auto probeFile = fixture.sessionRoot() / "probe.json";

    ClientProcess client({"--validation-session", fixture.write().string()}, home.path());
    ASSERT_TRUE(eventually([&] { return !fileContents(probeFile).empty(); })) << "no probe";
    const auto probe = fileContents(probeFile);
    const auto members = json::parse(probe).as_object();
    ASSERT_TRUE(members.contains("processIdentifier") && members.at("processIdentifier").is_int64()) << probe;
    ASSERT_TRUE(members.contains("updatedAt") && members.at("updatedAt").is_string()) << probe;
    const std::string updatedAt(members.at("updatedAt").as_string());
    EXPECT_EQ(probe, std::string(R"({"application":"Nuvlo Validation","backendAvailable":)") +
                         (GetParam().backendListens ? "true" : "false") + R"(,"processIdentifier":)" +
                         std::to_string(members.at("processIdentifier").as_int64()) +
                         R"(,"sessionID":"session-1","updatedAt":")" + updatedAt + R"("})");
    // Whole seconds in UTC: "2026-12-17T13:45:07Z".
    EXPECT_EQ(updatedAt.size(), 20u) << updatedAt;
    EXPECT_EQ(updatedAt.back(), 'Z') << updatedAt;
    EXPECT_GT(members.at("processIdentifier").as_int64(), 0);

    // A backend that comes up later does not change what the probe says.
    if (!GetParam().backendListens)
        backend.resumeListening();
    ASSERT_TRUE(client.waitUntilRunning()) << "the main loop did not start";
    client.send(SIGTERM);
    const auto exit = client.waitForExit();
    ASSERT_TRUE(exit) << "the client did not end";
    EXPECT_EQ(exit->status, 0);
    // The termination reached the backend (its thread may read the request after the client is
    // gone), yet the probe stayed as it was first written.
    EXPECT_TRUE(eventually([&] {
        const auto requests = backend.requests();
        return std::any_of(requests.begin(), requests.end(), [](const auto& request) { return request.path == "/health"; });
    })) << exit->error;
    EXPECT_EQ(fileContents(probeFile), probe);
}

INSTANTIATE_TEST_SUITE_P(Backend, ValidationSessionProcessTests,
                         ::testing::Values(SessionCase{"Up", true}, SessionCase{"NotListening", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nuvlo
