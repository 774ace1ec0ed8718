#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/Runtime/ManifestFixture.h"
#include "App/Runtime/NuvloRuntimeProfile.h"
#include "App/Validation/ValidationFixtureCommands.h"
#include "Platform/JSON/Coding.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using Commands = ValidationFixtureCommands;

bool isRequestId(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// Every target records its call as one line; request ids are checked and written as "<id>".
class ValidationFixtureCommandsTest : public PlatformTest {
protected:
    ValidationFixtureCommandsTest()
    {
        NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::validation(json::decode<ValidationSessionManifest>(fixture.json())));
        const auto request = [this](const std::string& id) {
            EXPECT_TRUE(isRequestId(id)) << id;
            requestIds.push_back(id);
            return std::string("<id>");
        };
        ValidationFixtureTargets targets;
        targets.showSettings = [this] { calls.push_back("settings"); };
        targets.openNuvloBoard = [this] { calls.push_back("board"); };
        targets.showResultWidgetForFixtures = [this] { calls.push_back("result widget for fixtures"); };
        targets.showExistingAgentTask = [this](const std::string& id) { calls.push_back("existing task " + id); };
        targets.dismissResultWidget = [this] { calls.push_back("dismiss result widget"); };
        targets.restoreManagedHistory = [this, request](const std::string& id) { calls.push_back("restore " + request(id)); };
        targets.openDetachedWindow = [this](const std::string& root) { calls.push_back("open detached " + root); };
        targets.closeDetachedWindow = [this](const std::string& root) { calls.push_back("close detached " + root); };
        targets.requestRunState = [this, request](const std::string& root, const std::string& id) {
            calls.push_back("run state " + root + " " + request(id));
        };
        targets.focusRun = [this, request](const std::string& root, const std::string& id, const std::string& run) {
            calls.push_back("focus " + root + " " + request(id) + " " + run);
        };
        targets.openPreviewHost = [this](const ValidationFixtureTargets::PreviewHost& host) {
            hosts.push_back(host);
            calls.push_back("open preview host");
        };
        targets.closeLastPreviewHost = [this] { calls.push_back("close last preview"); };
        targets.submitHTMLPreviewFeedback = [this] { calls.push_back("html feedback"); };
        targets.openLocalServerPreview = [this] { calls.push_back("local server preview"); };
        targets.submitLocalServerPreviewFeedback = [this] { calls.push_back("local server feedback"); };
        commands = Commands::make(std::move(targets));
    }
    ~ValidationFixtureCommandsTest() override { NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal()); }

    fs::path document() const { return fixture.sessionRoot() / "fixtures/documents/report.html"; }

    ManifestFixture fixture{env.home()};
    std::shared_ptr<Commands> commands;
    std::vector<std::string> calls;
    std::vector<std::string> requestIds;
    std::vector<ValidationFixtureTargets::PreviewHost> hosts;
};

TEST_F(ValidationFixtureCommandsTest, TheMenuHoldsTheNineteenCommandsInOrderAndEachReachesItsTarget)
{
    fs::create_directories(document().parent_path());
    std::ofstream(document()) << "<p>report</p>";
    const auto item = commands->validationMenuItem();
    EXPECT_EQ(item.title, "Validation");
    EXPECT_FALSE(item.action);
    EXPECT_TRUE(item.keyEquivalent.empty());
    ASSERT_TRUE(item.submenu);
    EXPECT_EQ(item.submenu->title(), "Validation");

    struct Expected {
        const char* title;
        const char* action;
        std::string call;
    };
    const std::string root = "validation-run-history-root";
    const std::vector<Expected> expected{
        {"Open Settings", "openValidationSettings:", "settings"},
        {nullptr, nullptr, ""},
        {"Open Fixture Workspace", "openValidationFixtureWorkspace:", "board"},
        {"Open Agent-Task Fixtures", "openValidationAgentTaskFixtures:", "result widget for fixtures"},
        {"Open Multi-Run Agent-Task Fixture", "openValidationRunHistoryFixture:", "open detached " + root},
        {"Close Multi-Run Agent-Task Fixture", "closeValidationRunHistoryFixture:", "close detached " + root},
        {"Assert Multi-Run Initial Focus", "assertValidationRunHistoryInitialFocus:", "run state " + root + " <id>"},
        {"Focus Multi-Run Root", "focusValidationRunHistoryRoot:", "focus " + root + " <id> " + root},
        {"Focus Multi-Run Middle", "focusValidationRunHistoryMiddle:",
         "focus " + root + " <id> validation-run-history-follow-up-1"},
        {"Focus Multi-Run Newest", "focusValidationRunHistoryNewest:",
         "focus " + root + " <id> validation-run-history-follow-up-2"},
        {"Open HTML Preview Fixture", "openValidationHTMLPreviewFixture:", "open preview host"},
        {"Submit HTML Preview Feedback Fixture", "submitValidationHTMLPreviewFeedback:", "html feedback"},
        {"Open Local Server Preview Fixture", "openValidationLocalServerPreviewFixture:", "local server preview"},
        {"Open Local Server Preview Task Fixture", "openValidationLocalServerPreviewTaskFixture:",
         "existing task validation-local-preview"},
        {"Submit Local Server Preview Feedback Fixture", "submitValidationLocalServerPreviewFeedback:", "local server feedback"},
        {"Close Local Preview Window", "closeValidationPreviewWindow:", "close last preview"},
        {"Open Managed History Fixture", "openValidationManagedHistoryFixture:", "existing task validation-managed-history"},
        {"Close Managed History Fixture", "closeValidationManagedHistoryFixture:", "dismiss result widget"},
        {"Restore Managed History Fixture", "restoreValidationManagedHistoryFixture:", "restore <id>"},
        {nullptr, nullptr, ""},
        {"Reveal Validation Session Folder", "revealValidationSessionFolder:", ""},
    };
    const auto& items = item.submenu->items();
    ASSERT_EQ(items.size(), expected.size());
    int commandCount = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        if (!expected[i].title) {
            EXPECT_TRUE(items[i].isSeparator);
            continue;
        }
        ++commandCount;
        EXPECT_EQ(items[i].title, expected[i].title);
        EXPECT_EQ(items[i].actionName, expected[i].action);
        EXPECT_TRUE(items[i].keyEquivalent.empty());
        calls.clear();
        ASSERT_TRUE(items[i].action);
        items[i].action();
        EXPECT_EQ(calls, expected[i].call.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected[i].call});
    }
    EXPECT_EQ(commandCount, 19);

    // Each command made its own request id.
    EXPECT_EQ(requestIds.size(), 5u);
    EXPECT_EQ(std::set<std::string>(requestIds.begin(), requestIds.end()).size(), requestIds.size());
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0], (ValidationFixtureTargets::PreviewHost{"static", FileURL::fromPath(document().string()),
                                                               "validation-report", "validation-html-live", std::nullopt,
                                                               std::nullopt, std::nullopt, "report.html"}));
    EXPECT_EQ(platform.workspace->revealed(), (std::vector<std::vector<fs::path>>{{fixture.sessionRoot() / ""}}));
}

TEST_F(ValidationFixtureCommandsTest, TheHTMLFixtureNeedsItsDocumentAndASession)
{
    commands->openValidationHTMLPreviewFixture();
    EXPECT_TRUE(calls.empty()) << "no document";
    fs::create_directories(document().parent_path());
    std::ofstream(document()) << "<p>report</p>";
    commands->openValidationHTMLPreviewFixture();
    commands->openValidationHTMLPreviewFixture();
    EXPECT_EQ(hosts.size(), 2u) << "twice opens two previews";

    NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile::normal());
    commands->openValidationHTMLPreviewFixture();
    commands->revealValidationSessionFolder();
    EXPECT_EQ(hosts.size(), 2u);
    EXPECT_TRUE(platform.workspace->revealed().empty());
}

} // namespace
} // namespace nuvlo::testing
