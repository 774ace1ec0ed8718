#include "Services/BackendSupervision/BackendReadinessWait.h"

#include <algorithm>

#include <fmt/format.h>

#include "Platform/FileSystem.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/PortFile.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {
constexpr int portFileChecks = 90;
constexpr int healthAttempts = 90;
} // namespace

BackendReadinessWait::BackendReadinessWait(std::shared_ptr<platform::FileSystem> fileSystem, std::uint32_t userID,
                                           platform::SystemLogger log, HealthCheck isBackendHealthy, PortFound portFound)
    : fileSystem_(std::move(fileSystem))
    , userID_(userID)
    , log_(std::move(log))
    , isBackendHealthy_(std::move(isBackendHealthy))
    , portFound_(std::move(portFound))
{
}

std::optional<std::int64_t> BackendReadinessWait::readPortFile(const std::filesystem::path& portFile) const
{
    const auto reading = PortFile::read(*fileSystem_, portFile, userID_);
    if (reading.failure)
        log_.notice(fmt::format("Port file exists at {} but couldn't read it: {}", portFile.string(),
                                reading.failure->description));
    return reading.port;
}

boost::asio::awaitable<void> BackendReadinessWait::waitForBackendReady(std::filesystem::path appSupportPath)
{
    const std::string portFile = appSupportPath.string() + "/server_port";
    log_.notice(fmt::format("⏳ NUVLO: waitForBackendReady checking for port file at: {}/server_port",
                            appSupportPath.string()));
    for (int check = 0; check < portFileChecks; ++check) {
        if (const auto port = readPortFile(portFile)) {
            log_.notice(fmt::format("Found backend port file after {:.1f} seconds: port {} at {}", check * 0.5, *port,
                                    portFile));
            log_.notice(fmt::format("Port file found (port {}), now polling health at localhost:{}", *port, *port));
            if (portFound_)
                portFound_(*port);
            co_await waitForHealth(*port);
            co_return;
        }
        co_await runtime::sleepFor(500ms); // a cancelled pause counts as done
    }
    log_.notice(fmt::format("Backend failed to write port file to {} within 45 seconds", portFile));
}

boost::asio::awaitable<void> BackendReadinessWait::waitForHealth(std::int64_t port)
{
    auto pause = 200ms;
    for (int attempt = 0; attempt < healthAttempts; ++attempt) {
        if (co_await isBackendHealthy_(port)) {
            log_.notice("✅ NUVLO Backend healthy.");
            co_return;
        }
        co_await runtime::sleepFor(pause);
        pause = std::min(pause, std::chrono::milliseconds(800)) + 200ms;
    }
    log_.notice(fmt::format("❌ NUVLO Backend failed to become healthy within 45 seconds on port {}", port));
}

} // namespace nuvlo
