#include "Platform/Headless/HeadlessSystemSounds.h"

namespace nuvlo::platform::headless {

HeadlessSystemSounds::HeadlessSystemSounds()
    : names_{"Basso", "Blow", "Bottle", "Frog", "Funk", "Glass", "Hero", "Morse", "Ping", "Pop", "Purr", "Sosumi", "Submarine", "Tink"}
{
}

bool HeadlessSystemSounds::play(std::string_view name)
{
    if (!names_.contains(name))
        return false;
    played_.emplace_back(name);
    return true;
}

} // namespace nuvlo::platform::headless
