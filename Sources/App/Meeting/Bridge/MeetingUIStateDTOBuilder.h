// The session state record from the recorder's live state, the publisher's companion flag, the
// backend's port and the machine's thermal state. Numbers that are not finite are written as 0,
// so the record can always be sent.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "App/Meeting/Bridge/MeetingUIStateDTO.h"
#include "App/Meeting/Recorder/MicrophoneInputRecoveryState.h"
#include "Platform/ProcessInfo.h"
#include "Services/AudioProcessing/AudioProcess.h"

namespace nuvlo::meeting {

class LiveTranscriptionViewModel;

struct MeetingUIStateDTOBuilder {
    // Application icons by bundle path, bundle identifier or "kind:<kind>".
    using IconCache = std::map<std::string, std::string>;
    static constexpr int iconPixels = 24;
    static constexpr const char* silentMicrophoneMessage =
        "Your microphone is only delivering silence. Another app, such as a call, may be using it.";

    static MeetingUIStateDTO build(const LiveTranscriptionViewModel& viewModel, bool isCompanionWindowOpen,
                                   IconCache& icons);

    // From the cache, else drawn and cached; none, and nothing cached, when the icon cannot be drawn.
    static std::optional<std::string> iconDataUrl(const audio::AudioProcess& process, IconCache& icons);
    static std::string iconCacheKey(const audio::AudioProcess& process);
    // "local" for a local model; "custom" for an API model of the provider "custom" in any case;
    // "api" otherwise.
    static std::string category(bool isApiModel, const std::optional<std::string>& provider);
    static std::string thermalStateText(platform::ThermalState state);
    struct RecoveryDisplay {
        std::string state;
        std::optional<std::string> message;
    };
    static RecoveryDisplay recoveryDisplay(const MicrophoneInputRecoveryState& recovery, bool isMicrophoneSilent);
};

} // namespace nuvlo::meeting
