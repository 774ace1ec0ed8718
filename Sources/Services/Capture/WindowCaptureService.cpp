#include "Services/Capture/WindowCaptureService.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <fmt/format.h>

#include "Platform/FileSystem.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/ScriptInterpreter.h"
#include "Platform/Workspace.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/Capture/CaptureFile.h"
#include "Services/Capture/ScreenCaptureToolRun.h"
#include "Services/Capture/WindowCaptureProcessRunner.h"
#include "Services/Capture/WindowCaptureScript.h"
#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"
#include "Support/SystemSettingsPrivacyPane.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

using CaptureResult = WindowCaptureService::CaptureResult;

std::string appleScriptListLiteral(std::vector<std::string> identifiers)
{
    std::stable_sort(identifiers.begin(), identifiers.end(),
                     [](const std::string& a, const std::string& b) { return boost::ilexicographical_compare(a, b); });
    std::string literal = "{";
    for (auto& identifier : identifiers) {
        boost::replace_all(identifier, "\\", "\\\\");
        boost::replace_all(identifier, "\"", "\\\"");
        literal += (literal.size() > 1 ? ", \"" : "\"") + identifier + "\"";
    }
    return literal + "}";
}

// "name|title|identifier|status": at most three splits, so the status keeps any "|" of its own.
std::optional<std::array<std::string, 4>> windowCaptureAnswerFields(const std::string& line)
{
    std::array<std::string, 4> fields;
    std::size_t start = 0;
    for (std::size_t index = 0; index < 3; ++index) {
        const auto bar = line.find('|', start);
        if (bar == std::string::npos)
            return std::nullopt;
        fields[index] = line.substr(start, bar - start);
        start = bar + 1;
    }
    fields[3] = line.substr(start);
    return fields;
}

// The system's interactive permission pane, opened again by every capture that was refused.
std::string windowCapturePermissionFailure()
{
    platform::environment().workspace->openURL(SystemSettingsPrivacyPane(SystemSettingsPrivacyPane::screenRecording).url());
    return "Screen recording permission required. Please grant permission in System Settings and restart the app.";
}

// The whole screen into a file of the capture's own, removed again when the capture fails.
boost::asio::awaitable<CaptureResult> fallbackScreenCapture(CaptureResult result)
{
    static constexpr std::string_view failed = "No window available to capture and fallback failed";
    auto& files = *platform::environment().fileSystem;
    files.createDirectories(WindowCaptureService::temporaryFolder());
    auto claimed = CaptureFile::claim("fallback_capture_");
    if (!claimed) {
        result.error = std::string(failed);
        co_return result;
    }
    const auto path = claimed.value().string();
    std::vector<std::string> arguments{"-x", path};
    auto running = ScreenCaptureToolRun::run(std::move(arguments), ScreenCaptureToolRun::captureTimeout);
    auto run = co_await std::move(running);
    const auto* finished = std::get_if<ScreenCaptureToolRun>(&run);
    std::optional<CaptureFile::Inspection> file;
    if (finished && finished->succeeded()) {
        auto inspecting = CaptureFile::inspect(path, true);
        file = co_await std::move(inspecting);
    }
    // The claimed file stays empty when the tool wrote nothing.
    if (!file || file->failure || file->size == 0) {
        files.removeItem(path);
        result.error = finished && finished->timeout ? fmt::format("{}: {}", failed, *finished->timeout) : std::string(failed);
        co_return result;
    }
    result.success = true;
    result.imagePath = path;
    result.perceptualHash = std::move(file->perceptualHash);
    co_return result;
}

} // namespace

CaptureResult CaptureResult::failure(std::string error, std::string appName, std::string windowTitle)
{
    CaptureResult result;
    result.appName = std::move(appName);
    result.windowTitle = std::move(windowTitle);
    result.error = std::move(error);
    return result;
}

WindowCaptureService& WindowCaptureService::shared()
{
    static WindowCaptureService service;
    return service;
}

std::vector<std::string> WindowCaptureService::automaticCaptureExcludedBundleIDs(std::string_view captureReason,
                                                                                 const std::vector<std::string>& rawBundleIDs)
{
    std::vector<std::string> excluded;
    if (captureReason != automaticCaptureReason)
        return excluded;
    // Keyed by the lower-cased form: one look-up per identifier, however long the list.
    std::unordered_set<std::string> keys;
    for (const auto& raw : rawBundleIDs) {
        const std::string trimmed(trimmingWhiteSpace(raw));
        if (trimmed.empty())
            continue;
        auto parent = audio::AudioAppNameResolver::parentBundleID(trimmed);
        if (keys.insert(lowercased(parent)).second)
            excluded.push_back(std::move(parent));
    }
    return excluded;
}

std::string WindowCaptureService::makeAppleScript(std::vector<std::string> excludedBundleIDs)
{
    auto script = std::string(frontmostWindowScriptTemplate());
    boost::replace_all(script, "__EXCLUDED_BUNDLE_IDS__", appleScriptListLiteral(std::move(excludedBundleIDs)));
    return script;
}

std::filesystem::path WindowCaptureService::temporaryFolder()
{
    return platform::environment().processInfo->homeDirectory() / ".nuvlo/data/temp";
}

long long WindowCaptureService::captureMilliseconds()
{
    const auto since1970 = runtime::Runtime::current().clock().wallNow().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since1970).count();
}

boost::asio::awaitable<CaptureResult> WindowCaptureService::captureActiveWindow(std::vector<std::string> excludedBundleIDs)
{
    auto& trace = AgentTaskCaptureLatencyTrace::shared();
    trace.mark(AgentTaskCaptureLatencyTrace::Mark::windowCaptureStarted);
    CaptureResult result;
    bool ranOutOfProcess = false;
    if (!prefersMainThreadAppleScript) {
        auto script = makeAppleScript(excludedBundleIDs);
        auto running = WindowCaptureProcessRunner::run(std::move(script), scriptTimeout);
        const auto outcome = co_await std::move(running);
        using Kind = WindowCaptureProcessRunner::Outcome::Kind;
        ranOutOfProcess = outcome.kind != Kind::unavailable;
        prefersMainThreadAppleScript = !ranOutOfProcess;
        if (outcome.kind == Kind::output) {
            auto parsing = parseAppleScriptOutput(outcome.text);
            result = co_await std::move(parsing);
        } else if (outcome.kind == Kind::failed)
            result = CaptureResult::failure(outcome.text);
    }
    if (!ranOutOfProcess) {
        auto capturing = captureInProcess(std::move(excludedBundleIDs));
        result = co_await std::move(capturing);
    }
    trace.mark(AgentTaskCaptureLatencyTrace::Mark::windowCaptureFinished);
    co_return result;
}

boost::asio::awaitable<CaptureResult> WindowCaptureService::captureInProcess(std::vector<std::string> excludedBundleIDs)
{
    const auto answer = platform::environment().scriptInterpreter->run(makeAppleScript(std::move(excludedBundleIDs)));
    if (answer.error)
        co_return CaptureResult::failure("AppleScript execution failed: " + json::write(boost::json::value(*answer.error)));
    if (!answer.text)
        co_return CaptureResult::failure("AppleScript returned no output");
    auto parsing = parseAppleScriptOutput(*answer.text);
    co_return co_await std::move(parsing);
}

boost::asio::awaitable<CaptureResult> WindowCaptureService::parseAppleScriptOutput(std::string output)
{
    const auto fields = windowCaptureAnswerFields(output);
    if (!fields)
        co_return CaptureResult::failure("Invalid AppleScript output format");
    const auto& [appName, windowTitle, identifier, status] = *fields;
    CaptureResult result;
    result.appName = appName;
    result.windowTitle = windowTitle;
    if (!identifier.empty())
        result.bundleIdentifier = identifier;
    if (status == "policy_skip:excluded_app" && !identifier.empty()) {
        result.windowTitle.clear();
        result.policySkipped = true;
        result.error = "excluded_app";
    } else if (status.starts_with("error:")) {
        const auto message = status.substr(6);
        const auto lower = lowercased(message);
        const bool refused = lower.find("permission") != std::string::npos ||
                             lower.find("authorization") != std::string::npos ||
                             message.find("too small") != std::string::npos;
        result.error = refused ? windowCapturePermissionFailure() : message;
    } else if (status == "no_capture") {
        auto fallback = fallbackScreenCapture(std::move(result));
        result = co_await std::move(fallback);
    } else {
        // The script's file counts as found only when it reads as a capture's file does.
        std::optional<CaptureFile::Inspection> file;
        if (!status.empty()) {
            auto inspecting = CaptureFile::inspect(status, true);
            file = co_await std::move(inspecting);
        }
        if (file && !file->failure) {
            result.success = true;
            result.imagePath = status;
            result.perceptualHash = std::move(file->perceptualHash);
        } else {
            result.error = "Capture file not found at expected location";
        }
    }
    co_return result;
}

} // namespace nuvlo
