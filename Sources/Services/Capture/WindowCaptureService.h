// Screenshots of the active window of another application, for agent tasks, the writing
// assistant and the automatic activity capture, with the capture policy's exclusions. The
// frontmost-window script runs out of process first and in process once the system refused that.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

class WindowCaptureService {
public:
    // The result of every screenshot capture.
    struct CaptureResult {
        bool success = false;
        std::optional<std::string> imagePath;
        std::string appName;
        std::string windowTitle;
        std::optional<std::string> bundleIdentifier;
        bool policySkipped = false;
        std::optional<std::string> error;
        std::optional<std::string> perceptualHash;
        bool operator==(const CaptureResult&) const = default;

        static CaptureResult failure(std::string error, std::string appName = "Unknown",
                                     std::string windowTitle = "Unknown");
    };

    static constexpr std::string_view automaticCaptureReason = "automatic activity capture";
    static constexpr runtime::Duration scriptTimeout = std::chrono::seconds(10);

    static WindowCaptureService& shared();

    // Set once the command-line script runner was refused; from then on the script runs in process.
    bool prefersMainThreadAppleScript = false;

    // Empty unless the reason is exactly the automatic one; then the identifiers trimmed, empty
    // ones dropped, each reduced to its parent application's, without duplicates ignoring case
    // (the first written form stays).
    static std::vector<std::string> automaticCaptureExcludedBundleIDs(std::string_view captureReason,
                                                                      const std::vector<std::string>& rawBundleIDs);

    // The script with the identifiers, sorted ignoring case and quoted, in place of its placeholder.
    static std::string makeAppleScript(std::vector<std::string> excludedBundleIDs);

    // Never throws: every failure is a result with its text.
    boost::asio::awaitable<CaptureResult> captureActiveWindow(std::vector<std::string> excludedBundleIDs);

    // The script's answer line as a result. A window-less answer captures the whole screen
    // instead; an answer naming a permission problem opens the screen-recording privacy pane.
    static boost::asio::awaitable<CaptureResult> parseAppleScriptOutput(std::string output);

    // `<home>/.nuvlo/data/temp`, where every capture lands.
    static std::filesystem::path temporaryFolder();
    // Whole milliseconds since 1970, as capture file names carry them.
    static long long captureMilliseconds();

private:
    static boost::asio::awaitable<CaptureResult> captureInProcess(std::vector<std::string> excludedBundleIDs);
};

} // namespace nuvlo
