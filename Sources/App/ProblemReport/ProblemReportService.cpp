#include "App/ProblemReport/ProblemReportService.h"

#include <filesystem>
#include <vector>

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <fmt/core.h>

#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "Platform/Alert.h"
#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/LinkPolicy.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"


namespace nuvlo {

const std::string ProblemReportService::fallbackIssueURL = NUVLO_PROBLEM_REPORT_ISSUE_URL;
const std::string ProblemReportService::supportAddress = NUVLO_PROBLEM_REPORT_SUPPORT_ADDRESS;

namespace {

// A folder's path may end in slashes; its name is still the last component.
std::string bundleFolderName(std::string_view bundlePath)
{
    while (bundlePath.size() > 1 && bundlePath.back() == '/')
        bundlePath.remove_suffix(1);
    return std::filesystem::path(bundlePath).filename().string();
}

std::string lowercased(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::string> infoText(const platform::Bundle& bundle, const std::string& key)
{
    auto value = bundle.infoValue(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->get_string());
}

} // namespace

ProblemReportRequestBody ProblemReportService::requestBody(std::string source, const std::optional<std::string>& detail,
                                                           const platform::Bundle& bundle,
                                                           const platform::ProcessInfo& processInfo)
{
    std::optional<std::string> trimmed;
    if (detail && !isBlank(*detail))
        trimmed = std::string(trimmingWhiteSpace(*detail));
    return {std::move(source), std::move(trimmed), appVersionDescription(bundle), macOSVersionDescription(processInfo)};
}

std::string ProblemReportService::issueURLToOpen(const std::optional<ProblemReportResult>& result)
{
    if (!result)
        return fallbackIssueURL;
    auto proposed = boost::urls::parse_uri(result->issueUrl);
    auto fallback = boost::urls::parse_uri(fallbackIssueURL);
    if (!proposed || !fallback)
        return fallbackIssueURL;
    const bool sameTracker = LinkPolicy::allows(LinkPolicy::Rule::secureWeb, result->issueUrl) &&
                             lowercased(proposed->encoded_host()) == lowercased(fallback->encoded_host()) &&
                             proposed->encoded_path() == fallback->encoded_path();
    return sameTracker ? result->issueUrl : fallbackIssueURL;
}

std::string ProblemReportService::emailBody(const ProblemReportRequestBody& body, const std::optional<std::string>& bundleFileName)
{
    std::vector<std::string> lines{"What happened, in your own words:", "", "", "---",
                                   "Nuvlo version: " + body.appVersion, "macOS: " + body.macosVersion,
                                   "Reported from: " + body.source};
    if (body.detail)
        lines.push_back("Detail: " + *body.detail);
    lines.push_back(bundleFileName
                        ? "Diagnostics: please attach " + *bundleFileName + " from the Finder window Nuvlo opened."
                        : "Diagnostics: Nuvlo could not save a diagnostics bundle, so there is nothing to attach.");
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}

std::string ProblemReportService::mailtoURL(const ProblemReportRequestBody& body, const std::optional<std::string>& bundleFileName)
{
    const auto subject = "Nuvlo problem report (version " + body.appVersion + ")";
    return "mailto:" + supportAddress + "?subject=" + URLEncoding::queryValue(subject) +
           "&body=" + URLEncoding::queryValue(emailBody(body, bundleFileName));
}

std::string ProblemReportService::appVersionDescription(const platform::Bundle& bundle)
{
    const auto shortVersion = infoText(bundle, "CFBundleShortVersionString").value_or("unknown");
    const auto build = infoText(bundle, "CFBundleVersion");
    if (build && !build->empty() && *build != shortVersion)
        return shortVersion + " (" + *build + ")";
    return shortVersion;
}

std::string ProblemReportService::macOSVersionDescription(const platform::ProcessInfo& processInfo)
{
    const auto version = processInfo.operatingSystemVersion();
    return fmt::format("macOS {}.{}.{}", version.majorVersion, version.minorVersion, version.patchVersion);
}

boost::asio::awaitable<void> ProblemReportService::report(std::string source, std::optional<std::string> detail,
                                                          bool openReport, ProblemReportDestination destination,
                                                          APIClient& api, platform::Workspace& workspace)
{
    auto& environment = platform::environment();
    const auto body = requestBody(std::move(source), detail, *environment.mainBundle, *environment.processInfo);
    std::optional<ProblemReportResult> result;
    try {
        auto answer = co_await api.post<ProblemReportResult>("/diagnostics/problem-report", body,
                                                             json::KeyEncodingStrategy::convertToSnakeCase,
                                                             json::KeyDecodingStrategy::convertFromSnakeCase);
        result = std::move(answer);
    } catch (const std::exception& e) {
        DevLogger::shared().error(std::string("[ProblemReport] Could not build the diagnostics bundle: ") + e.what(),
                                  "ProblemReport");
    }
    if (result && environment.fileSystem->status(result->bundlePath))
        workspace.revealInFileViewer({result->bundlePath});
    if (!openReport) {
        if (!result) {
            auto alert = environment.alerts->makeAlert();
            alert->setStyle(platform::AlertStyle::warning);
            alert->setMessageText("Nuvlo couldn't save the diagnostics bundle");
            alert->setInformativeText("Please try again, or use Report a Problem from the Nuvlo menu.");
            alert->addButton("OK");
            co_await alert->runModal();
        }
        co_return;
    }
    auto& files = *environment.fileSystem;
    if (destination == ProblemReportDestination::issueTracker) {
        BridgeOpenPolicy::openExternalURL(issueURLToOpen(result), workspace, files);
        co_return;
    }
    std::optional<std::string> bundleFileName;
    if (result)
        bundleFileName = bundleFolderName(result->bundlePath);
    if (!BridgeOpenPolicy::openExternalURL(mailtoURL(body, bundleFileName), workspace, files))
        co_await offerReportWithoutMailApp(workspace);
}

boost::asio::awaitable<void> ProblemReportService::offerReportWithoutMailApp(platform::Workspace& workspace)
{
    auto& environment = platform::environment();
    auto alert = environment.alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::informational);
    alert->setMessageText("Nuvlo couldn't open your mail app");
    alert->setInformativeText("Email " + supportAddress +
                              " and attach the diagnostics bundle from the Finder window, or report it on GitHub instead.");
    const auto reportOnTracker = alert->addButton("Report on GitHub");
    const auto copyAddress = alert->addButton("Copy Email Address");
    alert->addButton("Cancel");
    const auto answer = co_await alert->runModal();
    if (answer == reportOnTracker) {
        BridgeOpenPolicy::openExternalURL(fallbackIssueURL, workspace, *environment.fileSystem);
    } else if (answer == copyAddress) {
        environment.pasteboard->clearContents();
        environment.pasteboard->setData(platform::PasteboardType::plainText, supportAddress);
    }
}

} // namespace nuvlo
