// The NuvloClient executable itself: what it writes and how it ends for each command line.
#include <csignal>
#include <functional>

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "App/Runtime/ClientProcess.h"
#include "App/Runtime/ManifestFixture.h"
#include "Platform/JSON/Coding.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using testing::ClientProcess;
using testing::ManifestFixture;

std::string parseFailure(const std::string& text)
{
    try {
        json::parse(text);
    } catch (const json::DecodingError& error) {
        return error.what();
    }
    return "parsed";
}

struct RefusalCase {
    std::string name;
    // Prepares the home and returns the options after the program path.
    std::function<std::vector<std::string>(ManifestFixture&)> prepare;
    // What follows "Validation launch rejected: "; "$HOME" stands for the test's home folder.
    std::string reason;
};

// One change per check of the manifest, in the order the checks run.
struct CheckBreak {
    std::string name;
    std::function<void(ManifestFixture&)> change;
    std::string reason;
};

std::vector<CheckBreak> checkBreaks()
{
    auto put = [](ManifestFixture& f, const char* key, const std::string& text) {
        f.json()[key] = std::string_view(text);
    };
    return {
        {"UnsupportedSchemaVersion", [](auto& f) { f.json()["schemaVersion"] = 3; },
         "Unsupported validation manifest schema version 3."},
        {"EmptySessionID", [put](auto& f) { put(f, "sessionID", " \t\n"); },
         "Validation manifest field sessionID must not be empty."},
        {"NonFileURL",
         [put](auto& f) {
             put(f, "sessionRoot", ManifestFixture::fileURL(f.home() / "elsewhere/session-1").substr(7));
         },
         "Validation manifest paths must be file URLs."},
        {"SessionRootOutsideBase",
         [put](auto& f) { put(f, "sessionRoot", ManifestFixture::fileURL(f.home() / "elsewhere/session-1")); },
         "Validation session root is outside the owned sessions directory."},
        {"FixtureManifestOutsideRoot",
         [put](auto& f) {
             put(f, "fixtureManifestURL", ManifestFixture::fileURL(f.sessionsDirectory() / "session-2/fixtures.json"));
         },
         "Validation manifest contains a path outside its session root."},
        {"ProbeOutsideRoot",
         [put](auto& f) {
             put(f, "probeURL", ManifestFixture::fileURL(f.sessionsDirectory() / "session-2/probe.json"));
         },
         "Validation manifest contains a path outside its session root."},
        {"InvalidBackendURL", [put](auto& f) { put(f, "backendURL", "http://localhost:48123/api"); },
         "Validation backend URL must be an http loopback URL with a port."},
        {"InvalidCredentialNamespace",
         [put](auto& f) { put(f, "credentialNamespace", "com.halvorne.nuvlo.validation.session-2.keys"); },
         "Validation credential namespace does not belong to this session."},
    };
}

std::vector<RefusalCase> refusalCases()
{
    auto manifest = [](ManifestFixture& f) { return f.write().string(); };
    std::vector<RefusalCase> cases{
        {"OptionTwice",
         [manifest](auto& f) {
             auto path = manifest(f);
             return std::vector<std::string>{"--validation-session", path, "--validation-session", path};
         },
         "--validation-session may be supplied only once."},
        {"OptionLast", [](auto&) { return std::vector<std::string>{"--no-backend-startup", "--validation-session"}; },
         "missing --validation-session value."},
        {"OptionBeforeAnotherOption",
         [](auto&) { return std::vector<std::string>{"--validation-session", "--no-backend-startup"}; },
         "manifest path must be absolute."},
        {"RelativePath", [](auto&) { return std::vector<std::string>{"--validation-session", "manifest.json"}; },
         "manifest path must be absolute."},
        {"MissingFile",
         [](auto&) { return std::vector<std::string>{"--validation-session", "/nonexistent/../manifest.json"}; },
         "could not load manifest (cannot read \"/manifest.json\": No such file or directory)."},
        {"EmptyFile", [](auto& f) { return std::vector<std::string>{"--validation-session", f.write("").string()}; },
         "could not load manifest (" + parseFailure("") + ")."},
        // Opening a FIFO for reading would wait for a writer for ever.
        {"FIFO",
         [](auto& f) {
             const auto path = f.home() / "manifest.fifo";
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return std::vector<std::string>{"--validation-session", path.string()};
         },
         "could not load manifest (cannot read \"$HOME/manifest.fifo\": not a regular file (a FIFO))."},
        {"InvalidJSON",
         [](auto& f) { return std::vector<std::string>{"--validation-session", f.write("{\"schemaVersion\": 1,").string()}; },
         "could not load manifest (" + parseFailure("{\"schemaVersion\": 1,") + ")."},
        {"NotAManifest",
         [](auto& f) {
             f.json().erase("mode");
             return std::vector<std::string>{"--validation-session", f.write().string()};
         },
         "could not load manifest (mode: No value associated with this key.)."},
    };
    // Each check's row also breaks every later check: the earliest refusal is the one shown.
    auto breaks = checkBreaks();
    for (std::size_t first = 0; first < breaks.size(); ++first) {
        cases.push_back({"Check" + breaks[first].name,
                         [breaks, first](ManifestFixture& f) {
                             for (std::size_t i = breaks.size(); i-- > first;)
                                 breaks[i].change(f);
                             return std::vector<std::string>{"--validation-session", f.write().string()};
                         },
                         breaks[first].reason});
    }
    return cases;
}

TEST(EntryProcessTests, EveryRefusalWritesOneLineToStandardErrorAndExitsWith64)
{
    ASSERT_TRUE(fs::exists(ClientProcess::executable())) << "build NuvloClient first";
    for (const auto& testCase : refusalCases()) {
        SCOPED_TRACE(testCase.name);
        testing::TemporaryDirectory home;
        ManifestFixture fixture(home.path());
        auto options = testCase.prepare(fixture);

        ClientProcess client(options, home.path());
        auto exit = client.waitForExit();
        ASSERT_TRUE(exit) << "the client did not end";
        const auto reason = boost::algorithm::replace_all_copy(testCase.reason, "$HOME", home.path().string());
        EXPECT_EQ(exit->error, "Validation launch rejected: " + reason + "\n");
        EXPECT_EQ(exit->status, 64);
        EXPECT_EQ(exit->output, "");
    }
}

TEST(EntryProcessTests, ARefusalStillExitsWith64WhenStandardErrorIsClosed)
{
    testing::TemporaryDirectory home;
    ClientProcess client({"--validation-session"}, home.path(), false);
    auto exit = client.waitForExit();
    ASSERT_TRUE(exit) << "the client did not end";
    EXPECT_EQ(exit->status, 64);
    EXPECT_EQ(exit->output, "");
}

struct RunCase {
    const char* name;
    bool validationSession;
    int signal;
    // Standard output begins with the key monitor's line, unless the session suppresses ambient behaviour.
    bool monitorsKeys;
};

constexpr std::string_view keyMonitorLine = "🎮 Diagnostic local key monitor set up - SHOULD DETECT ALL KEYSTROKES IN APP\n";

class EntryRunTests : public ::testing::TestWithParam<RunCase> {};

TEST_P(EntryRunTests, AcceptedCommandLinesRunTheLoopUntilASignalEndsIt)
{
    testing::TemporaryDirectory home;
    ManifestFixture fixture(home.path());
    std::vector<std::string> options{"--no-backend-startup"};
    if (GetParam().validationSession) {
        options.push_back("--validation-session");
        options.push_back(fixture.write().string());
    }
    ClientProcess client(options, home.path());
    ASSERT_TRUE(client.waitUntilRunning()) << "the main loop did not start";
    EXPECT_FALSE(client.waitForExit(std::chrono::milliseconds(50))) << "the client ended on its own";
    client.send(GetParam().signal);
    auto exit = client.waitForExit();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->status, 0);
    EXPECT_EQ(exit->output.find(keyMonitorLine) == 0, GetParam().monitorsKeys) << exit->output;
    // The system log's lines go to standard error, the launch's first among them.
    EXPECT_NE(exit->error.find("🚀 NUVLO APP HAS LAUNCHED - applicationDidFinishLaunching anfang\n"), std::string::npos)
        << exit->error;
}

INSTANTIATE_TEST_SUITE_P(Profiles, EntryRunTests,
                         ::testing::Values(RunCase{"NormalTerm", false, SIGTERM, true},
                                           RunCase{"NormalInt", false, SIGINT, true},
                                           RunCase{"ValidationTerm", true, SIGTERM, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace nuvlo
