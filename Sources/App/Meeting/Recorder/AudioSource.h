// The capture a line, socket, marker or retention belongs to.
#pragma once

#include <optional>
#include <string_view>

namespace nuvlo::meeting {

enum class AudioSource { microphone, systemAudio };

// "Microphone" or "SystemAudio": the wire and line-id form.
std::string_view toText(AudioSource source);
// Exactly one of the two texts; anything else is none.
std::optional<AudioSource> audioSourceFromText(std::string_view text);

} // namespace nuvlo::meeting
