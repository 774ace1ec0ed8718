// What a recording captures of the system's audio, with its raw texts.
#pragma once

#include <optional>
#include <string_view>

namespace nuvlo::meeting {

enum class SystemAudioCaptureMode { none, selectedProcess, globalOutput };

std::string_view toText(SystemAudioCaptureMode mode);
// None for any other text: the caller keeps its mode.
std::optional<SystemAudioCaptureMode> systemAudioCaptureModeFromText(std::string_view text);

} // namespace nuvlo::meeting
