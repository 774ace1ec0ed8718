// How the recorder reads a failure of a live socket or of the recording start: by the words of
// its description, with our transport's kinds given the words the recorder's tests expect (a
// dropped or closed socket is "Socket is not connected", a time-out "The request timed out.",
// any other transport failure a lost network connection).
#pragma once

#include <exception>
#include <string>

namespace nuvlo::meeting {

struct LiveSocketFailure {
    std::string description;
    bool cancellationLike = false;
    bool fatal = false;
    bool transient = false;
    bool connectionLoss = false;

    static LiveSocketFailure classify(const std::exception_ptr& error);
    static LiveSocketFailure classify(std::string description);
};

} // namespace nuvlo::meeting
