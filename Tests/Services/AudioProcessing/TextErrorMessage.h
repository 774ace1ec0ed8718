// The text of the audio-capture error that `work` throws, or "no error".
#pragma once

#include <functional>
#include <string>

#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

inline std::string messageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const TextError& error) {
        return error.what();
    }
    return "no error";
}

} // namespace nuvlo::audio
