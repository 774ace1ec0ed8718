// The audio-capture errors: a plain text that is also the error's description.
#pragma once

#include <stdexcept>
#include <string>

namespace nuvlo::audio {

class TextError : public std::runtime_error {
public:
    explicit TextError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace nuvlo::audio
