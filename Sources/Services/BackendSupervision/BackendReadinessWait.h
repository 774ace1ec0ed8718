// After the start script: wait for the backend's port file, then for its health endpoint.
// Every outcome is only logged; the rest of the program learns of the backend through APIClient.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "Platform/SystemLog.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

class BackendReadinessWait {
public:
    using HealthCheck = std::function<boost::asio::awaitable<bool>(std::int64_t port)>;
    // Told the port once the port file names one, before the first health check.
    using PortFound = std::function<void(std::int64_t port)>;

    BackendReadinessWait(std::shared_ptr<platform::FileSystem> fileSystem, std::uint32_t userID,
                         platform::SystemLogger log, HealthCheck isBackendHealthy, PortFound portFound = {});

    boost::asio::awaitable<void> waitForBackendReady(std::filesystem::path appSupportPath);

    // The port a trusted port file names; absent while there is none, it is refused (someone
    // else's, open to others' writes, no regular file: logged), unreadable (logged) or no number.
    std::optional<std::int64_t> readPortFile(const std::filesystem::path& portFile) const;

private:
    boost::asio::awaitable<void> waitForHealth(std::int64_t port);

    std::shared_ptr<platform::FileSystem> fileSystem_;
    std::uint32_t userID_;
    platform::SystemLogger log_;
    HealthCheck isBackendHealthy_;
    PortFound portFound_;
};

} // namespace nuvlo
