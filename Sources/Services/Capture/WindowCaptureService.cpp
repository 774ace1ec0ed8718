#include "Services/Capture/WindowCaptureService.h"

#include <algorithm>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ScreenCapture.h"
#include "Services/Capture/CapturedWindowResult.h"

namespace nuvlo {

namespace {

bool containsIgnoringCase(const std::vector<std::string>& list, std::string_view item)
{
    return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return boost::iequals(entry, item); });
}

// A helper process's bundle identifier names its application's: "com.app.helper" inside
// "com.app" is not known here, so each identifier stands for itself.
std::string parentApplicationBundleID(std::string bundleID) { return bundleID; }

} // namespace

std::vector<std::string> WindowCaptureService::automaticCaptureExcludedBundleIDs(std::string_view captureReason,
                                                                                 const std::vector<std::string>& rawBundleIDs)
{
    std::vector<std::string> excluded;
    if (captureReason != automaticCaptureReason)
        return excluded;
    for (const auto& raw : rawBundleIDs) {
        auto trimmed = boost::algorithm::trim_copy(raw);
        if (trimmed.empty())
            continue;
        auto parent = parentApplicationBundleID(std::move(trimmed));
        if (!containsIgnoringCase(excluded, parent))
            excluded.push_back(std::move(parent));
    }
    return excluded;
}

boost::asio::awaitable<WindowCaptureService::CaptureResult>
WindowCaptureService::captureActiveWindow(std::vector<std::string> excludedBundleIDs)
{
    auto capture = platform::environment().screenCapture;
    if (const auto frontmost = capture->frontmostApplicationBundleID();
        frontmost && containsIgnoringCase(excludedBundleIDs, *frontmost)) {
        CaptureResult skipped;
        skipped.bundleIdentifier = frontmost;
        skipped.policySkipped = true;
        skipped.error = "excluded_app";
        co_return skipped;
    }
    auto screenshot = co_await capture->captureFrontmostWindow();
    co_return captureResultOf(std::move(screenshot));
}

} // namespace nuvlo
