#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/ProblemReport/ProblemReportService.h"
#include "Platform/Headless/HeadlessBundle.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/JSON/Coding.h"

namespace nuvlo {
namespace {

ProblemReportResult proposing(std::string issueURL) { return {"/tmp/diag/nuvlo-diagnostics.zip", std::move(issueURL), true}; }

TEST(ProblemReportServiceTest, OpensOnlyTheTrackersOwnNewIssuePage)
{
    const auto& fallback = ProblemReportService::fallbackIssueURL;
    ASSERT_TRUE(fallback.starts_with("https://github.com/halvorne/nuvlo/issues/new"));
    struct Case {
        std::optional<ProblemReportResult> result;
        std::string opens;
    };
    const std::string withQuery = "https://github.com/halvorne/nuvlo/issues/new?title=Crash&body=a%20b#top";
    const std::vector<Case> cases{
        {proposing(withQuery), withQuery},
        {proposing("https://GITHUB.com/halvorne/nuvlo/issues/new?x=1"), "https://GITHUB.com/halvorne/nuvlo/issues/new?x=1"},
        {proposing("HTTPS://github.com/halvorne/nuvlo/issues/new"), "HTTPS://github.com/halvorne/nuvlo/issues/new"},
        {proposing("https://evil.example/halvorne/nuvlo/issues/new"), fallback},
        {proposing("http://github.com/halvorne/nuvlo/issues/new"), fallback},
        {proposing("https://someone@github.com/halvorne/nuvlo/issues/new"), fallback},
        {proposing("https://github.com/halvorne/nuvlo/issues"), fallback},
        {proposing("https://github.com/Halvorne/Nuvlo/issues/new"), fallback},
        {proposing("not a url"), fallback},
        {std::nullopt, fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result ? c.result->issueUrl : "(no result)");
        EXPECT_EQ(ProblemReportService::issueURLToOpen(c.result), c.opens);
    }
}

TEST(ProblemReportServiceTest, WritesTheMailBodyAndEncodesTheLink)
{
    const ProblemReportRequestBody body{"status_bar", "It froze & quit", "1.4.2 (317)", "macOS 14.5.0"};
    EXPECT_EQ(ProblemReportService::emailBody(body, "bundle.zip"),
              "What happened, in your own words:\n\n\n---\nNuvlo version: 1.4.2 (317)\nmacOS: macOS 14.5.0\n"
              "Reported from: status_bar\nDetail: It froze & quit\n"
              "Diagnostics: please attach bundle.zip from the Finder window Nuvlo opened.");
    const ProblemReportRequestBody noDetail{"settings_home", std::nullopt, "2.0", "macOS 15.0.1"};
    EXPECT_EQ(ProblemReportService::emailBody(noDetail, std::nullopt),
              "What happened, in your own words:\n\n\n---\nNuvlo version: 2.0\nmacOS: macOS 15.0.1\n"
              "Reported from: settings_home\n"
              "Diagnostics: Nuvlo could not save a diagnostics bundle, so there is nothing to attach.");

    const auto link = ProblemReportService::mailtoURL(body, "bundle.zip");
    EXPECT_EQ(link.substr(0, link.find("&body=")),
              "mailto:" + ProblemReportService::supportAddress + "?subject=Nuvlo%20problem%20report%20%28version%201.4.2%20%28317%29%29");
    const auto encodedBody = link.substr(link.find("&body=") + 6);
    EXPECT_TRUE(encodedBody.starts_with("What%20happened%2C%20in%20your%20own%20words%3A%0A%0A%0A---%0A")) << encodedBody;
    EXPECT_NE(encodedBody.find("It%20froze%20%26%20quit"), std::string::npos);
    EXPECT_NE(encodedBody.find("bundle.zip"), std::string::npos);
    EXPECT_EQ(encodedBody.find_first_of(" &\n"), std::string::npos);
}

TEST(ProblemReportServiceTest, DescribesTheVersionsAndSendsABlankDetailAsAbsent)
{
    struct Case {
        std::optional<std::string> shortVersion;
        std::optional<std::string> build;
        std::string text;
    };
    const std::vector<Case> cases{
        {"1.4.2", "317", "1.4.2 (317)"}, {"1.4.2", "1.4.2", "1.4.2"}, {"1.4.2", "", "1.4.2"},
        {"1.4.2", std::nullopt, "1.4.2"}, {std::nullopt, "42", "unknown (42)"}, {std::nullopt, std::nullopt, "unknown"},
    };
    for (const auto& c : cases) {
        platform::headless::HeadlessBundle bundle("/Applications/Nuvlo.app", std::nullopt, {});
        if (c.shortVersion)
            bundle.setInfoValue("CFBundleShortVersionString", boost::json::string(*c.shortVersion));
        if (c.build)
            bundle.setInfoValue("CFBundleVersion", boost::json::string(*c.build));
        EXPECT_EQ(ProblemReportService::appVersionDescription(bundle), c.text);
    }

    platform::headless::HeadlessBundle bundle("/Applications/Nuvlo.app", std::nullopt, {});
    bundle.setInfoValue("CFBundleShortVersionString", 3);
    EXPECT_EQ(ProblemReportService::appVersionDescription(bundle), "unknown");
    auto process = platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {});
    const auto version = process->operatingSystemVersion();
    EXPECT_EQ(ProblemReportService::macOSVersionDescription(*process),
              "macOS " + std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion) + "." +
                  std::to_string(version.patchVersion));

    const auto blank = ProblemReportService::requestBody("status_bar", " \n\t ", bundle, *process);
    EXPECT_EQ(json::encodeJSON(blank, json::KeyEncodingStrategy::convertToSnakeCase).find("detail"), std::string::npos);
    const auto trimmed = ProblemReportService::requestBody("status_bar", "  it broke\n", bundle, *process);
    EXPECT_EQ(trimmed.detail, "it broke");
    const auto encoded = json::encodeJSON(trimmed, json::KeyEncodingStrategy::convertToSnakeCase);
    EXPECT_NE(encoded.find(R"("app_version":"unknown")"), std::string::npos) << encoded;
    EXPECT_NE(encoded.find(R"("macos_version":")"), std::string::npos) << encoded;
}

TEST(ProblemReportServiceTest, DecodesTheBundleOnlyWithEveryKey)
{
    const auto decoded = json::decodeJSON<ProblemReportResult>(
        R"({"bundle_path":"/tmp/b.zip","issue_url":"https://x","log_excerpt_available":false})",
        json::KeyDecodingStrategy::convertFromSnakeCase);
    EXPECT_EQ(decoded.bundlePath, "/tmp/b.zip");
    EXPECT_THROW(json::decodeJSON<ProblemReportResult>(R"({"bundle_path":"/tmp/b.zip","issue_url":"https://x"})",
                                                       json::KeyDecodingStrategy::convertFromSnakeCase),
                 std::exception);
}

} // namespace
} // namespace nuvlo
