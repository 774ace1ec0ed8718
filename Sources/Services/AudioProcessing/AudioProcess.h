// One audio-capable process described for people (name, icon, whether it is an application)
// and for the taps (process id and audio object).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/AudioObjects.h"
#include "Platform/FileInformation.h"
#include "Platform/Workspace.h"

namespace nuvlo::audio {

struct AudioProcess {
    enum class Kind { process, app };

    std::int32_t id = 0;
    Kind kind = Kind::process;
    std::string name{};
    bool audioActive = false;
    std::optional<std::string> bundleID{};
    std::optional<std::filesystem::path> bundleURL{};
    platform::audio::AudioObjectID objectID = 0;

    // Throws TextError when the object's process id cannot be read.
    static AudioProcess make(platform::audio::AudioObjectID objectID,
                             const std::vector<platform::RunningApplication>& runningApplications);
    static AudioProcess fromApplication(const platform::RunningApplication& app, platform::audio::AudioObjectID objectID);
    // For processes that are no regular running application: helpers, daemons, tools.
    static AudioProcess fromProcess(platform::audio::AudioObjectID objectID, std::int32_t pid);

    platform::Icon icon() const;

    bool operator==(const AudioProcess&) const = default;
};

// "process" or "app", also the identifier of the kind's group.
std::string rawText(AudioProcess::Kind kind);
platform::Icon defaultIcon(AudioProcess::Kind kind);

struct AudioProcessHash {
    std::size_t operator()(const AudioProcess& process) const;
};

} // namespace nuvlo::audio
