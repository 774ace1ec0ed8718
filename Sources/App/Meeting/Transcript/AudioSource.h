// The capture a line, socket, marker or retention belongs to.
#pragma once

#include <optional>
#include <string_view>

namespace nuvlo::meeting {

enum class AudioSource { microphone, systemAudio };

// "Microphone" or "SystemAudio": the wire and line-id form.
std::string_view toText(AudioSource source);
// "Microphone" or "System Audio": how messages and log lines name it.
std::string_view displayName(AudioSource source);
// Exactly one of the two texts; anything else is none.
std::optional<AudioSource> audioSourceFromText(std::string_view text);

} // namespace nuvlo::meeting
