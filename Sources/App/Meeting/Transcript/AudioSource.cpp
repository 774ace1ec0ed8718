#include "App/Meeting/Transcript/AudioSource.h"

namespace nuvlo::meeting {

std::string_view toText(AudioSource source) { return source == AudioSource::microphone ? "Microphone" : "SystemAudio"; }

std::string_view displayName(AudioSource source)
{
    return source == AudioSource::microphone ? "Microphone" : "System Audio";
}

std::optional<AudioSource> audioSourceFromText(std::string_view text)
{
    if (text == "Microphone")
        return AudioSource::microphone;
    if (text == "SystemAudio")
        return AudioSource::systemAudio;
    return std::nullopt;
}

} // namespace nuvlo::meeting
