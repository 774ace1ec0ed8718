#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/Validation/ValidationLaunch.h"
#include "App/Validation/ValidationProbe.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ValidationProbeTests, IsCompactWithSortedKeysAndWholeSecondsInUTC)
{
    const auto at = std::chrono::sys_days{std::chrono::year{2026} / 12 / 17} + 10h + 4min + 5s + 987ms;
    EXPECT_EQ(ValidationProbe::text(true, 4242, "session-1", at),
              R"({"application":"Nuvlo Validation","backendAvailable":true,"processIdentifier":4242,)"
              R"("sessionID":"session-1","updatedAt":"2026-12-17T10:04:05Z"})");
    EXPECT_EQ(ValidationProbe::text(false, 7, " spaced \"id\" ", std::chrono::sys_days{std::chrono::year{2027} / 1 / 1}),
              R"({"application":"Nuvlo Validation","backendAvailable":false,"processIdentifier":7,)"
              R"("sessionID":" spaced \"id\" ","updatedAt":"2027-01-01T00:00:00Z"})");
}

class ValidationLaunchTest : public BackendClientTest {
protected:
    ValidationLaunchTest()
    {
        auto environment = std::make_shared<platform::PlatformEnvironment>();
        environment->fileSystem = fileSystem;
        environment->processInfo = platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}});
        platform::installEnvironment(environment);
        fs::create_directories(fixture.sessionRoot());
    }
    ~ValidationLaunchTest() override
    {
        NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal());
        platform::resetEnvironment();
    }

    void enterSession()
    {
        NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::validation(json::decode<ValidationSessionManifest>(fixture.json())));
    }

    fs::path probe() const { return fixture.sessionRoot() / "probe.json"; }

    // The probe's members, with updatedAt checked for its form and left out.
    boost::json::object probeMembers() const
    {
        auto members = json::parse(readFile(probe()).value()).as_object();
        const std::string updatedAt(members.at("updatedAt").as_string());
        EXPECT_EQ(updatedAt.size(), 20u) << updatedAt;
        EXPECT_TRUE(updatedAt.ends_with("Z")) << updatedAt;
        members.erase("updatedAt");
        return members;
    }

    ManifestFixture fixture{home.path()};
};

TEST_F(ValidationLaunchTest, TheFirstHealthProbeDecidesAndTheProbeIsWrittenOnce)
{
    enterSession();
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "backend up" : "backend down");
        fs::remove(probe());
        writePortFile(up ? backend->port() : unusedPort);
        APIClient fresh(configuration(), false);
        ValidationLaunch launch;
        launch.configureValidationLaunch(fresh);
        env.fastForwardBy(10s);
        EXPECT_EQ(probeMembers(), (boost::json::object{{"application", "Nuvlo Validation"},
                                                       {"backendAvailable", up},
                                                       {"processIdentifier", ::getpid()},
                                                       {"sessionID", "session-1"}}));
        // The backend comes up (again): the probe stays as it was.
        const auto written = readFile(probe());
        writePortFile(backend->port());
        run(fresh.updatePortAndCheckStatus()).value();
        env.fastForwardBy(60s);
        EXPECT_EQ(readFile(probe()), written);
    }
}

TEST_F(ValidationLaunchTest, ALaunchCutShortDuringItsProbeWritesNoProbe)
{
    enterSession();
    backend->script("GET", "/health", {ScriptedAnswer::hanging()});
    {
        APIClient fresh(configuration(), false);
        ValidationLaunch launch;
        launch.configureValidationLaunch(fresh);
        env.fastForwardBy(1s);
        ASSERT_FALSE(fs::exists(probe()));
    } // the application quits: the launch goes first, then its client
    env.fastForwardBy(10s);
    EXPECT_FALSE(fs::exists(probe()));
}

TEST_F(ValidationLaunchTest, NoSessionOrNoProbeFolderLeavesNoProbe)
{
    ValidationProbe::publishValidationProbe(true);
    EXPECT_FALSE(fs::exists(probe())) << "the normal profile writes nothing";

    fixture.json()["probeURL"] = ManifestFixture::fileURL(fixture.sessionRoot() / "missing/probe.json");
    enterSession();
    ValidationLaunch launch;
    launch.configureValidationLaunch(client());
    env.fastForwardBy(10s);
    EXPECT_FALSE(fs::exists(fixture.sessionRoot() / "missing"));
}

} // namespace
} // namespace nuvlo::testing
