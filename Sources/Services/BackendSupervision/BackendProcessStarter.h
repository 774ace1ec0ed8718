// Starts the backend: runs the start script that ships in the bundle's resources with the
// application-support folder and the resource folder as its arguments, then waits for readiness.
// Every outcome is a line in the system log; nothing is reported to the caller.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "Platform/SystemLog.h"
#include "Services/BackendSupervision/BackendReadinessWait.h"

namespace nuvlo::platform {
class Bundle;
class FileSystem;
class ProcessLauncher;
} // namespace nuvlo::platform

namespace nuvlo {

class BackendProcessStarter {
public:
    struct Dependencies {
        std::shared_ptr<platform::FileSystem> fileSystem;
        std::shared_ptr<platform::Bundle> bundle;
        std::shared_ptr<platform::ProcessLauncher> processes;
        // The user's Application Support folder; none when the platform lists none.
        std::optional<std::filesystem::path> applicationSupportDirectory;
        platform::SystemLogger log;
    };

    static constexpr std::string_view scriptNameInBundle = "backend/start_backend.sh";

    BackendProcessStarter(Dependencies dependencies, std::shared_ptr<BackendReadinessWait> readiness);

    boost::asio::awaitable<void> startBackendProcess();

private:
    Dependencies deps_;
    std::shared_ptr<BackendReadinessWait> readiness_;
};

} // namespace nuvlo
