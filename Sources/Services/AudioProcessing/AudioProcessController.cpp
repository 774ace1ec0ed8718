#include "Services/AudioProcessing/AudioProcessController.h"

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioObjectProperties.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::audio {

namespace {

constexpr const char* subsystem = "com.halvorne.nuvlo";
constexpr const char* category = "AudioProcessController";

} // namespace

AudioProcessController::AudioProcessController()
    : logger_(platform::environment().systemLog, subsystem, category)
{
}

void AudioProcessController::activate()
{
    logger_.debug("activate()");
    const auto ownPID = int(platform::environment().processInfo->processIdentifier());
    cancellables_.push_back(platform::environment().workspace->observeRunningApplications(
        [weak = weak_from_this(), ownPID](const std::vector<platform::RunningApplication>& applications) {
            auto self = weak.lock();
            if (!self)
                return;
            auto others = applications;
            std::erase_if(others, [ownPID](const auto& app) { return app.processIdentifier == ownPID; });
            self->applicationsChanged(std::move(others));
        }));
}

void AudioProcessController::applicationsChanged(std::vector<platform::RunningApplication> applications)
{
    if (!hasLoadedProcesses_) {
        hasLoadedProcesses_ = true;
        const auto started = runtime::Runtime::current().clock().now();
        apply(buildProcesses(applications), 1, started);
        return;
    }
    pendingNotificationCount_ += 1;
    if (isReloadInFlight_)
        pendingApps_ = std::move(applications);
    else
        reload(std::move(applications));
}

void AudioProcessController::reload(std::vector<platform::RunningApplication> applications)
{
    isReloadInFlight_ = true;
    const int covered = pendingNotificationCount_;
    pendingNotificationCount_ = 0;
    auto& runtime = runtime::Runtime::current();
    const auto started = runtime.clock().now();
    boost::asio::post(runtime.backgroundExecutor(), [weak = weak_from_this(), main = runtime.mainExecutor(),
                                                     applications = std::move(applications), covered, started] {
        auto result = buildProcesses(applications);
        boost::asio::post(main, [weak, result = std::move(result), covered, started]() mutable {
            if (auto self = weak.lock())
                self->finishReload(std::move(result), covered, started);
        });
    });
}

void AudioProcessController::finishReload(BuildResult result, int covered, runtime::TimePoint started)
{
    apply(std::move(result), covered, started);
    if (pendingApps_) {
        auto next = std::move(*pendingApps_);
        pendingApps_.reset();
        reload(std::move(next));
    } else {
        isReloadInFlight_ = false;
    }
}

void AudioProcessController::apply(BuildResult result, int covered, runtime::TimePoint started)
{
    if (!result.processes) {
        logger_.error("Error reading process list: " + result.error);
    } else if (*result.processes != processes_.get()) {
        processes_.set(std::move(*result.processes));
        processGroups_.set(AudioProcessGroup::groups(processes_.get()));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             runtime::Runtime::current().clock().now() - started)
                             .count();
    if (elapsed >= 250 || covered > 1)
        DevLogger::shared().warning(fmt::format("Audio process list reload took {} ms for {} processes and covered {} "
                                                "application-list notification(s)",
                                                elapsed, processes_.get().size(), covered),
                                    category);
}

AudioProcessController::BuildResult AudioProcessController::buildProcesses(
    const std::vector<platform::RunningApplication>& applications)
{
    std::vector<AudioObjectID> objects;
    try {
        objects = readProcessList(platform::audio::kAudioObjectSystemObject);
    } catch (const TextError& error) {
        return BuildResult{std::nullopt, error.what()};
    }
    // The list building runs off the main thread and logs through its own handle.
    const platform::SystemLogger logger(platform::environment().systemLog, subsystem, category);
    std::vector<AudioProcess> processes;
    for (auto object : objects) {
        try {
            processes.push_back(AudioProcess::make(object, applications));
        } catch (const TextError& error) {
            logger.error(fmt::format("Failed to initialize process with object ID #{}: {}", object, error.what()));
        }
    }
    sortByName(processes);
    return BuildResult{std::move(processes), {}};
}

} // namespace nuvlo::audio
