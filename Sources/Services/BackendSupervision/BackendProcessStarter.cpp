#include "Services/BackendSupervision/BackendProcessStarter.h"

#include <fmt/format.h>

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/Process.h"
#include "Services/BackendSupervision/BackendScriptOutput.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {
// The backend may keep the script's output streams open; reading stops this long after the script exited.
constexpr auto outputGraceAfterExit = 2s;
} // namespace

BackendProcessStarter::BackendProcessStarter(Dependencies dependencies, std::shared_ptr<BackendReadinessWait> readiness)
    : deps_(std::move(dependencies))
    , readiness_(std::move(readiness))
{
}

boost::asio::awaitable<void> BackendProcessStarter::startBackendProcess()
{
    const auto& log = deps_.log;
    log.notice("🚀 NUVLO: Entering startBackendProcess function");
    if (!deps_.applicationSupportDirectory) {
        log.notice("❌ NUVLO: Could not find Application Support directory URL.");
        co_return;
    }
    const auto identifier = deps_.bundle->bundleIdentifier();
    if (!identifier) {
        log.notice("❌ NUVLO: Could not get bundle identifier to create app-specific support path.");
        co_return;
    }
    const std::string supportFolder = (*deps_.applicationSupportDirectory / *identifier).string();
    if (auto created = deps_.fileSystem->createDirectories(supportFolder); !created) {
        log.notice(fmt::format("❌ NUVLO: Failed to create writable Application Support directory at {}: {}",
                               supportFolder, created.error().description));
        co_return;
    }
    log.notice("✅ NUVLO: Ensured writable Application Support directory exists at: " + supportFolder);
    const auto resources = deps_.bundle->resourcePath();
    if (!resources) {
        log.notice("❌ NUVLO: Failed to get bundle resource path.");
        co_return;
    }
    const std::string resourcePath = resources->string();
    log.notice("🗺️ NUVLO: bundleResourcePath = " + resourcePath);
    log.notice(fmt::format("📜 NUVLO: scriptNameInBundle = {}", scriptNameInBundle));
    const std::string script = fmt::format("{}/{}", resourcePath, scriptNameInBundle);
    log.notice("🧩 NUVLO: Put together the command for the backend script");
    if (!deps_.fileSystem->fileExists(script)) {
        log.notice("❌ NUVLO: Backend script NOT FOUND at derived fullScriptPathInBundle: " + script);
        co_return;
    }
    log.notice("👍 NUVLO: Backend script confirmed to exist at: " + script);

    // Each value is one argument of its own; nothing is spliced into a shell command line.
    platform::ProcessRequest request;
    request.executable = "/bin/bash";
    request.arguments = {script, supportFolder, resourcePath};
    log.notice("▶️ NUVLO: About to run the backend script");
    std::shared_ptr<platform::ChildProcess> child;
    try {
        child = deps_.processes->spawn(request);
    } catch (const std::exception& e) {
        log.notice(fmt::format("❌ NUVLO: Could not run the backend script: {}", e.what()));
        co_return;
    }
    log.notice("🏃 NUVLO: Backend script is running");
    auto collecting = child->collectOutput(outputGraceAfterExit, BackendScriptOutput::limits);
    auto output = co_await std::move(collecting);
    auto reading = BackendScriptOutput::from(std::move(output));
    const auto texts = co_await std::move(reading);
    log.notice(texts.standardOutput.empty() ? "💨 NUVLO Backend STDOUT: (empty)" : "📜 NUVLO Backend STDOUT: " + texts.standardOutput);
    log.notice(texts.standardError.empty() ? "👍 NUVLO Backend STDERR: (empty)" : "‼️ NUVLO Backend STDERR: " + texts.standardError);
    const auto status = co_await child->waitForExit();
    child.reset(); // no handle outlives the script
    log.notice(fmt::format("🏁 NUVLO: Backend script process exited with status: {}", status.code));
    if (!status.succeeded()) {
        log.notice(fmt::format("💔 NUVLO: Backend script failed (exit code {}), not attempting to wait for readiness.",
                               status.code));
        co_return;
    }
    co_await readiness_->waitForBackendReady(supportFolder);
}

} // namespace nuvlo
