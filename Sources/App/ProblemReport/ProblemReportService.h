// "Report a Problem": the backend builds a diagnostics bundle, the Finder shows it, and the user
// sends a report through the issue tracker's new-issue page or a prefilled mail.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "App/ProblemReport/ProblemReportRequestBody.h"
#include "App/ProblemReport/ProblemReportResult.h"
#include "Platform/ProcessInfo.h"

namespace nuvlo::platform {
class Bundle;
class Workspace;
} // namespace nuvlo::platform

namespace nuvlo {

class APIClient;

enum class ProblemReportDestination { mail, issueTracker };

struct ProblemReportService {
    // Settings of the build.
    static const std::string fallbackIssueURL;
    static const std::string supportAddress;

    // Never fails: every failure is logged or shown here.
    static boost::asio::awaitable<void> report(std::string source, std::optional<std::string> detail, bool openReport,
                                               ProblemReportDestination destination, APIClient& api,
                                               platform::Workspace& workspace);

    // The backend's proposal when it is the tracker's own new-issue page; the fallback otherwise.
    static std::string issueURLToOpen(const std::optional<ProblemReportResult>& result);
    static std::string mailtoURL(const ProblemReportRequestBody& body, const std::optional<std::string>& bundleFileName);
    static std::string emailBody(const ProblemReportRequestBody& body, const std::optional<std::string>& bundleFileName);
    static std::string appVersionDescription(const platform::Bundle& bundle);
    static std::string macOSVersionDescription(const platform::ProcessInfo& processInfo);
    // The request body of a report from `source`: the detail trimmed, absent when empty.
    static ProblemReportRequestBody requestBody(std::string source, const std::optional<std::string>& detail,
                                                const platform::Bundle& bundle, const platform::ProcessInfo& processInfo);

private:
    static boost::asio::awaitable<void> offerReportWithoutMailApp(platform::Workspace& workspace);
};

} // namespace nuvlo
