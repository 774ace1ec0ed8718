// The system's named sounds ("Tink", "Pop", …), played once as cues. Main thread only.
#pragma once

#include <string_view>

namespace nuvlo::platform {

class SystemSounds {
public:
    virtual ~SystemSounds() = default;

    // Plays the sound of that name once; false, playing nothing, when there is none.
    virtual bool play(std::string_view name) = 0;
};

} // namespace nuvlo::platform
