// The route of the default output device: headphones or the speaker of the built-in device by
// its data source; any other device, or a property that cannot be read, is unknown.
#pragma once

#include <cstdint>
#include <string_view>

#include "App/VoiceMode/VoiceOutputRoute.h"

namespace nuvlo {

struct VoiceOutputRouteDetector {
    VoiceOutputRouteDetector() = delete;

    static VoiceOutputRoute detectedRoute();
    // The code of four letters, first byte most significant.
    static std::uint32_t fourCharacterCode(std::string_view text);
};

} // namespace nuvlo
