// The messages the client sends on the voice socket as text frames.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "App/VoiceMode/VoiceOutputRoute.h"

namespace nuvlo {

struct VoiceClientMessage {
    struct Hello {
        VoiceOutputRoute route;
    };
    struct OutputRoute {
        VoiceOutputRoute route;
    };
    struct PlaybackStarted {
        std::uint32_t speechID;
    };
    struct PlaybackIdle {
        std::uint32_t speechID;
    };
    struct Suspend {
        std::string reason;  // "muted" or "meeting"
    };
    struct Resume {};
    struct Stop {};

    std::variant<Hello, OutputRoute, PlaybackStarted, PlaybackIdle, Suspend, Resume, Stop> message;

    // One JSON object, keys sorted, no spaces; "{}" when it cannot be written.
    std::string encoded() const;
};

} // namespace nuvlo
