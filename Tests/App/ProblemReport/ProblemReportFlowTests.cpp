// The whole "Report a Problem" flow against the stand-in backend: the bundle request, the Finder,
// and each way the report leaves, including the alerts the user answers.
#include <gtest/gtest.h>

#include "App/ProblemReport/ProblemReportService.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/BackendClientTest.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {
namespace {

using testing::ScriptedAnswer;

class ProblemReportFlowTests : public testing::BackendClientTest {
protected:
    ProblemReportFlowTests()
        : platform(std::make_unique<platform::headless::HeadlessPlatform>(
              std::make_shared<platform::headless::HeadlessBundle>(
                  home.path() / "Nuvlo.app", home.path() / "Nuvlo.app/Contents/Resources",
                  boost::json::object{{"CFBundleIdentifier", "com.nuvlo.client"}, {"CFBundleShortVersionString", "1.4.2"},
                                      {"CFBundleVersion", "317"}}),
              platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
              std::make_shared<platform::headless::CapturedOutputStream>()))
    {
        platform::installEnvironment(platform->environment());
        logTap = DevLogger::shared().tap([this](const DevLogEntry& entry) {
            if (entry.context == "ProblemReport")
                errors.push_back(entry.text);
        });
    }
    ~ProblemReportFlowTests() override
    {
        logTap = {};
        platform::resetEnvironment();
    }

    void answerWithBundle(const std::filesystem::path& bundle, const std::string& issueURL)
    {
        backend->script("POST", "/diagnostics/problem-report",
                        {ScriptedAnswer::json(200, R"({"bundle_path":")" + bundle.string() + R"(","issue_url":")" + issueURL +
                                                       R"(","log_excerpt_available":true})")});
    }

    void report(bool openReport, ProblemReportDestination destination, std::optional<std::string> detail = std::nullopt)
    {
        run(ProblemReportService::report("status_bar", std::move(detail), openReport, destination, client(),
                                         *platform->workspace))
            .value();
    }

    boost::json::object sentBody() const
    {
        const auto requests = requestsTo("/diagnostics/problem-report");
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? boost::json::object{} : json::parse(requests.back().body).as_object();
    }

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::vector<std::string> errors;
    runtime::Subscription logTap;
};

TEST_F(ProblemReportFlowTests, ABuiltBundleIsRevealedAndTheProposedTrackerPageOpened)
{
    const auto bundle = home.write("diagnostics/nuvlo-diagnostics.zip", "zip");
    const std::string proposed = ProblemReportService::fallbackIssueURL + "?title=Crash%20at%20start";
    answerWithBundle(bundle, proposed);
    report(true, ProblemReportDestination::issueTracker, " \n It froze.\t");
    EXPECT_EQ(sentBody(), (boost::json::object{{"source", "status_bar"},
                                               {"detail", "It froze."},
                                               {"app_version", "1.4.2 (317)"},
                                               {"macos_version", "macOS 15.0.0"}}));
    EXPECT_EQ(platform->workspace->revealed(), (std::vector<std::vector<std::filesystem::path>>{{bundle}}));
    EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{proposed});
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(platform->alerts->alerts().empty());
}

TEST_F(ProblemReportFlowTests, WithoutABundleTheMailSaysSoAndNoMailAppOffersToCopyTheAddress)
{
    backend->script("POST", "/diagnostics/problem-report", {ScriptedAnswer::json(500, R"({"detail":"disk full"})")});
    // No application takes mail links.
    platform->workspace->setOpenPolicy([](const std::string& url) { return !url.starts_with("mailto:"); });
    platform->alerts->answerNextWith("Copy Email Address");
    report(true, ProblemReportDestination::mail, "   ");
    EXPECT_EQ(sentBody().count("detail"), 0u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("[ERROR] [ProblemReport] Could not build the diagnostics bundle: ")) << errors[0];
    EXPECT_TRUE(platform->workspace->revealed().empty());
    EXPECT_TRUE(platform->workspace->openedURLs().empty());
    ASSERT_EQ(platform->alerts->alerts().size(), 1u);
    const auto& alert = *platform->alerts->alerts()[0];
    EXPECT_EQ(alert.messageText(), "Nuvlo couldn't open your mail app");
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), ProblemReportService::supportAddress);
    // The link that was refused named nothing to attach.
    const auto body = ProblemReportService::emailBody(
        ProblemReportService::requestBody("status_bar", std::nullopt, *platform->mainBundle, *platform->processInfo), std::nullopt);
    EXPECT_NE(body.find("nothing to attach"), std::string::npos);
}

// The mail names the bundle by its last component, also when the backend writes a folder's path
// with trailing slashes.
TEST_F(ProblemReportFlowTests, TheMailNamesTheBundleByItsLastComponent)
{
    const auto folder = home.path() / "diagnostics/nuvlo-diagnostics-1.bundle";
    std::filesystem::create_directories(folder);
    const auto body = ProblemReportService::requestBody("status_bar", std::nullopt, *platform->mainBundle, *platform->processInfo);
    for (const auto& written : std::vector<std::string>{folder.string(), folder.string() + "/", folder.string() + "//"}) {
        answerWithBundle(written, ProblemReportService::fallbackIssueURL);
        report(true, ProblemReportDestination::mail);
        ASSERT_FALSE(platform->workspace->openedURLs().empty()) << written;
        EXPECT_EQ(platform->workspace->openedURLs().back(), ProblemReportService::mailtoURL(body, "nuvlo-diagnostics-1.bundle"))
            << written;
    }
    EXPECT_TRUE(platform->alerts->alerts().empty());
}

TEST_F(ProblemReportFlowTests, ShowingLogsOnlyRevealsTheBundleOrSaysItCouldNotBeSaved)
{
    const auto bundle = home.write("diagnostics/nuvlo-diagnostics.zip", "zip");
    answerWithBundle(bundle, "https://elsewhere.example/new");
    report(false, ProblemReportDestination::issueTracker);
    EXPECT_EQ(platform->workspace->revealed().size(), 1u);
    EXPECT_TRUE(platform->workspace->openedURLs().empty());
    EXPECT_TRUE(platform->alerts->alerts().empty());

    // An answer without one of its required keys counts as a failure.
    backend->script("POST", "/diagnostics/problem-report",
                    {ScriptedAnswer::json(200, R"({"bundle_path":"/tmp/x.zip","issue_url":"https://x"})")});
    platform->alerts->answerNextWith("OK");
    report(false, ProblemReportDestination::issueTracker);
    EXPECT_EQ(platform->workspace->revealed().size(), 1u);
    ASSERT_EQ(platform->alerts->alerts().size(), 1u);
    EXPECT_EQ(platform->alerts->alerts()[0]->messageText(), "Nuvlo couldn't save the diagnostics bundle");
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
} // namespace nuvlo
