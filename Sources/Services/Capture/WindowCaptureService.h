// Screenshots of the active window for agent tasks and the automatic activity capture, with the
// capture policy's application exclusions.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class WindowCaptureService {
public:
    struct CaptureResult {
        bool success = false;
        std::optional<std::string> imagePath;
        std::string appName;
        std::string windowTitle;
        std::optional<std::string> bundleIdentifier;
        bool policySkipped = false;
        std::optional<std::string> error;
        std::optional<std::string> perceptualHash;
    };

    static constexpr std::string_view automaticCaptureReason = "automatic activity capture";

    // Empty unless the reason is exactly the automatic one; then the identifiers trimmed, empty
    // ones dropped, each as its parent application's, without duplicates ignoring case (the first
    // written form stays).
    static std::vector<std::string> automaticCaptureExcludedBundleIDs(std::string_view captureReason,
                                                                      const std::vector<std::string>& rawBundleIDs);

    // The frontmost window; nothing is captured when its application is excluded (compared
    // ignoring case), and the result says policySkipped with the error "excluded_app".
    boost::asio::awaitable<CaptureResult> captureActiveWindow(std::vector<std::string> excludedBundleIDs);
};

} // namespace nuvlo
