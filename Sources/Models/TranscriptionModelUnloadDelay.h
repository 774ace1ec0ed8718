// The delays after a dictation before the backend may unload its transcription model, each
// carried as its number of seconds. The settings record keeps a plain integer, so a delay that is
// none of these survives a save.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace nuvlo {

enum class TranscriptionModelUnloadDelay { immediately, seconds5, seconds30, minutes1, minutes2, minutes5, minutes10, minutes30, hours1 };

// Every case, in declaration order.
const std::array<TranscriptionModelUnloadDelay, 9>& allTranscriptionModelUnloadDelays();
std::int64_t rawValue(TranscriptionModelUnloadDelay delay);
// The case of that many seconds; nothing for any other number.
std::optional<TranscriptionModelUnloadDelay> transcriptionModelUnloadDelay(std::int64_t seconds);

} // namespace nuvlo
