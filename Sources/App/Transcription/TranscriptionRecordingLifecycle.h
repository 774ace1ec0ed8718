// The stages of one dictation.
#pragma once

#include <string_view>

namespace nuvlo {

enum class TranscriptionRecordingLifecycle { idle, starting, recording, processing, failed };

std::string_view toString(TranscriptionRecordingLifecycle lifecycle);

} // namespace nuvlo
