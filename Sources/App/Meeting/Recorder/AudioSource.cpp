#include "App/Meeting/Recorder/AudioSource.h"

namespace nuvlo::meeting {

std::string_view toText(AudioSource source) { return source == AudioSource::microphone ? "Microphone" : "SystemAudio"; }

std::optional<AudioSource> audioSourceFromText(std::string_view text)
{
    if (text == "Microphone")
        return AudioSource::microphone;
    if (text == "SystemAudio")
        return AudioSource::systemAudio;
    return std::nullopt;
}

} // namespace nuvlo::meeting
