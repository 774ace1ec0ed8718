// Asks the user for the microphone and resumes on the caller's executor with the answer,
// whatever thread the answer arrives on.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>

namespace nuvlo::platform::audio {
class MicrophonePermission;
}

namespace nuvlo::audio {

boost::asio::awaitable<bool> requestMicrophoneAccess(std::shared_ptr<platform::audio::MicrophonePermission> permission);

} // namespace nuvlo::audio
