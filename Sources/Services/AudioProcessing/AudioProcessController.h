// The list of audio processes for the source picker: loaded when activated, reloaded on the
// background pool whenever the running applications change, bursts of changes coalesced into
// at most one running and one queued reload. Lives on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/SystemLog.h"
#include "Services/AudioProcessing/AudioProcessGroup.h"

namespace nuvlo::audio {

class AudioProcessController : public std::enable_shared_from_this<AudioProcessController> {
public:
    AudioProcessController();

    // Builds the first list before it returns, then follows the running applications.
    void activate();

    const std::vector<AudioProcess>& processes() const { return processes_.get(); }
    const std::vector<AudioProcessGroup>& processGroups() const { return processGroups_.get(); }
    runtime::Observable<std::vector<AudioProcessGroup>>& observableProcessGroups() { return processGroups_; }
    bool isReloadInFlight() const { return isReloadInFlight_; }

private:
    struct BuildResult {
        std::optional<std::vector<AudioProcess>> processes;
        std::string error;
    };
    static BuildResult buildProcesses(const std::vector<platform::RunningApplication>& applications);

    void applicationsChanged(std::vector<platform::RunningApplication> applications);
    void reload(std::vector<platform::RunningApplication> applications);
    void finishReload(BuildResult result, int covered, runtime::TimePoint started);
    void apply(BuildResult result, int covered, runtime::TimePoint started);

    platform::SystemLogger logger_;
    runtime::Observable<std::vector<AudioProcess>> processes_;
    runtime::Observable<std::vector<AudioProcessGroup>> processGroups_;
    std::vector<runtime::Subscription> cancellables_;
    bool hasLoadedProcesses_ = false;
    bool isReloadInFlight_ = false;
    std::optional<std::vector<platform::RunningApplication>> pendingApps_;
    int pendingNotificationCount_ = 0;
};

} // namespace nuvlo::audio
