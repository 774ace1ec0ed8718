// The backend launch as a whole: a real start script in a bundle, the readiness wait and the
// responsiveness monitor on the real client link to the stand-in backend, in virtual time.
#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

#include "Platform/Headless/HeadlessBundle.h"
#include "Services/APIClient/APIClient.h"
#include "Services/BackendSupervision/BackendLaunch.h"
#include "Services/BackendSupervision/BackendProcessStarter.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StartedTask.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testing::ScriptedAnswer;

class BackendSupervisionTests : public testing::PlatformTest {
protected:
    BackendSupervisionTests()
    {
        backend.serveBackendRoutes([this] { shutdownRequests++; });
        // The bundle's start script: records each run and names the stand-in's port.
        const auto script = bundleFolder.write(
            "Nuvlo.app/Contents/Resources/backend/start_backend.sh",
            "#!/bin/bash\necho run >> \"$1/runs\"\necho " + std::to_string(backend.port()) +
                " > \"$1/server_port\"\nchmod 600 \"$1/server_port\"\n");
        fs::permissions(script, fs::perms(0755));
        const auto resources = bundleFolder / "Nuvlo.app/Contents/Resources";
        auto bundle = std::make_shared<platform::headless::HeadlessBundle>(
            bundleFolder / "Nuvlo.app", resources, boost::json::object{{"CFBundleIdentifier", "com.nuvlo.client"}});

        client = std::make_unique<APIClient>(
            APIClient::Configuration{.arguments = {"NuvloClient"},
                                     .validationBackendURL = std::nullopt,
                                     .currentDirectory = env.home() / "work/run",
                                     .home = env.home(),
                                     .applicationSupportDirectory = supportRoot(),
                                     .bundleIdentifier = "com.nuvlo.client",
                                     .userID = std::uint32_t(::getuid()),
                                     .fileSystem = platform.fileSystem,
                                     .credentials = std::make_shared<BackendCredentialStore>(
                                         platform.fileSystem, BackendCredentialStore::credentialsFile(env.home()), ::getuid()),
                                     .systemLog = platform.systemLog,
                                     .alerts = platform.alerts},
                false);
        platform::SystemLogger log(platform.systemLog, "com.nuvlo.client", "BackendLaunch");
        auto readiness = std::make_shared<BackendReadinessWait>(
            platform.fileSystem, ::getuid(), log, [this](std::int64_t port) { return client->isBackendHealthy(port); });
        auto starter = std::make_shared<BackendProcessStarter>(
            BackendProcessStarter::Dependencies{platform.fileSystem, bundle, platform.processes, supportRoot(), log}, readiness);
        monitor = std::make_shared<BackendResponsivenessMonitor>(BackendResponsivenessMonitor::linkTo(*client),
                                                                 platform.application, platform.alerts, log);
        launch = std::make_shared<BackendLaunch>(
            BackendLaunch::Plan{.startsBackend = true, .developmentScript = std::nullopt},
            BackendLaunch::Dependencies{starter, monitor, platform.processes, platform.processInfo, *client, log});
    }
    ~BackendSupervisionTests() override
    {
        launch.reset();
        monitor.reset();
        env.runUntilIdle();
    }

    fs::path supportRoot() const { return env.home() / "Library/Application Support"; }
    int scriptRuns() const
    {
        std::ifstream runs(supportRoot() / "com.nuvlo.client/runs");
        int count = 0;
        for (std::string line; std::getline(runs, line);)
            ++count;
        return count;
    }
    int logged(const std::string& prefix) const
    {
        int count = 0;
        for (const auto& entry : platform.systemLog->entries())
            count += entry.message.rfind(prefix, 0) == 0;
        return count;
    }
    // Virtual time moves on in steps; each settles the real exchanges and the script first.
    void driveFor(runtime::Duration span, const std::function<void()>& onStep = [] {})
    {
        const auto until = env.clock().now() + span;
        while (env.clock().now() < until) {
            env.fastForwardBy(200ms);
            onStep();
        }
    }
    void hangHealth() { backend.script("GET", "/health", {ScriptedAnswer::hanging()}); }
    void answerHealth() { backend.script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")}); }

    testing::TemporaryDirectory bundleFolder;
    testing::StandInBackend backend;
    std::atomic<int> shutdownRequests{0};
    std::unique_ptr<APIClient> client;
    std::shared_ptr<BackendResponsivenessMonitor> monitor;
    std::shared_ptr<BackendLaunch> launch;
};

TEST_F(BackendSupervisionTests, HungBackendIsOfferedARestartThenRestartedAtMostThreeTimesInTenMinutes)
{
    launch->begin();
    driveFor(10s);
    EXPECT_EQ(scriptRuns(), 1);
    EXPECT_EQ(logged("✅ NUVLO Backend healthy."), 1);
    EXPECT_EQ(client->currentPort(), backend.port()); // the port file the script wrote
    ASSERT_FALSE(backend.requests().empty());
    EXPECT_EQ(backend.requests().back().headers.get("Host"), "localhost:" + std::to_string(backend.port()));

    // From now on the backend hangs, except while a restart waits for it to become ready.
    hangHealth();
    int runsSeen = 1;
    int readySeen = 1;
    const auto followRestarts = [&] {
        if (scriptRuns() > runsSeen) {
            runsSeen = scriptRuns();
            answerHealth();
        }
        if (logged("✅ NUVLO Backend healthy.") > readySeen) {
            readySeen = logged("✅ NUVLO Backend healthy.");
            hangHealth();
        }
    };
    const auto firstSilence = env.clock().now();
    driveFor(14s, followRestarts);
    EXPECT_TRUE(platform.alerts->alerts().empty()); // not yet 15 s without an answer
    driveFor(16s, followRestarts);
    ASSERT_EQ(platform.alerts->alerts().size(), 1u);
    EXPECT_EQ(logged("⚠️ NUVLO: Backend has not answered /health for "), 1);
    EXPECT_EQ(scriptRuns(), 1);

    // The open offer's own probes close it at a minute of silence, and the script runs again.
    driveFor(50s, followRestarts);
    EXPECT_EQ(scriptRuns(), 2);
    EXPECT_FALSE(platform.alerts->runningAlert());
    EXPECT_EQ(logged("🔄 NUVLO: Restarting the unresponsive backend automatically, after the restart offer went unanswered"), 1);
    EXPECT_LE(env.clock().now() - firstSilence, 80s);

    // Two more silences are restarted the same way; the fourth within ten minutes is only offered.
    driveFor(180s, followRestarts);
    EXPECT_EQ(scriptRuns(), 4);
    driveFor(60s, followRestarts);
    auto offer = platform.alerts->runningAlert();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->informativeText().find("restarts it automatically"), std::string::npos);
    driveFor(120s, followRestarts);
    EXPECT_EQ(scriptRuns(), 4);
    EXPECT_TRUE(offer->isRunning());
    EXPECT_EQ(shutdownRequests, 0);
}

TEST_F(BackendSupervisionTests, ShutdownAsksOnlyABackendWhoseHealthIsAJSONObject)
{
    // The caller blocks; a clock hand moves virtual time on meanwhile, firing what falls due.
    const auto shutDown = [&] {
        const auto start = env.clock().now();
        env.whileBlocked(5s, [&] { launch->shutDownBackend(); });
        return env.clock().now() - start;
    };
    fs::create_directories(supportRoot() / "com.nuvlo.client");
    std::ofstream(supportRoot() / "com.nuvlo.client/server_port") << backend.port();
    fs::permissions(supportRoot() / "com.nuvlo.client/server_port", fs::perms(0600));

    backend.script("GET", "/health", {ScriptedAnswer::json(200, "[]")});
    EXPECT_LT(shutDown(), 1s);
    EXPECT_FALSE(APIClient::isBackendShuttingDown());
    EXPECT_EQ(shutdownRequests, 0);

    // A slow /shutdown is not waited for beyond the bound.
    answerHealth();
    backend.script("POST", "/shutdown", {ScriptedAnswer::json(200, R"({"status":"success"})").after(10s)});
    const auto waited = shutDown();
    EXPECT_TRUE(APIClient::isBackendShuttingDown());
    EXPECT_GE(waited, 2s);
    EXPECT_LT(waited, 3s);
    bool posted = false;
    for (const auto& request : backend.requests())
        posted |= request.path == "/shutdown" && request.body == "{}";
    EXPECT_TRUE(posted);
    // The exchange was cancelled at the bound and has ended: the client may go at once.
    env.settle();
    EXPECT_EQ(backend.droppedByClient(), 1u);
    launch.reset();
    monitor.reset();
    client.reset();
    env.fastForwardBy(10s);
}

boost::asio::awaitable<void> recordProbe(std::function<boost::asio::awaitable<bool>()> probe,
                                         std::shared_ptr<BackendResponsivenessTracker> tracker)
{
    tracker->record(co_await probe(), 100);
}

TEST_F(BackendSupervisionTests, ACancelledHealthProbeLeavesNoUnhealthyRecordAndNoFailureReport)
{
    std::vector<std::string> reports;
    env.runtime().setFailureReporter(
        [&reports](std::string_view task, std::string_view what) { reports.push_back(std::string(task) + ": " + std::string(what)); });
    fs::create_directories(supportRoot() / "com.nuvlo.client");
    std::ofstream(supportRoot() / "com.nuvlo.client/server_port") << backend.port();
    fs::permissions(supportRoot() / "com.nuvlo.client/server_port", fs::perms(0600));
    testing::StartedTask<void> found(client->updatePortAndCheckStatus());
    env.fastForwardBy(1s);
    ASSERT_TRUE(found.done());

    hangHealth();
    auto tracker = std::make_shared<BackendResponsivenessTracker>();
    tracker->record(true, 90);
    const auto port = backend.port();
    {
        runtime::TaskScope owner("Owner");
        owner.spawn("poll", recordProbe(BackendResponsivenessMonitor::linkTo(*client).probe, tracker));
        owner.spawn("readiness", recordProbe([this, port] { return client->isBackendHealthy(port); }, tracker));
        owner.spawn("refresh", client->updatePortAndCheckStatus());
        env.settle();
        ASSERT_EQ(backend.requestCount(), 4u) << "three probes wait at the hanging stand-in";
        owner.close();
        env.settle();
        EXPECT_EQ(owner.runningCount(), 0u);
    }
    env.fastForwardBy(10s);
    EXPECT_FALSE(tracker->unresponsiveSince) << "a cancelled probe found nothing out";
    EXPECT_EQ(reports, std::vector<std::string>{});
}

} // namespace
} // namespace nuvlo
