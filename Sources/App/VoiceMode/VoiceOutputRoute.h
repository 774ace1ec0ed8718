// Where the assistant's voice comes out, as the voice socket names it.
#pragma once

#include <optional>
#include <string_view>

namespace nuvlo {

enum class VoiceOutputRoute { headphones, speaker, unknown };

std::string_view rawValue(VoiceOutputRoute route);
// Exact, case included; none for any other text.
std::optional<VoiceOutputRoute> voiceOutputRoute(std::string_view raw);

} // namespace nuvlo
