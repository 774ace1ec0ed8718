#include "Services/AudioProcessing/MicrophoneAccessRequest.h"

#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo::audio {

boost::asio::awaitable<bool> requestMicrophoneAccess(std::shared_ptr<platform::audio::MicrophonePermission> permission)
{
    auto made = runtime::AsyncStream<bool>::make();
    auto stream = std::move(made.first);
    auto answer = std::move(made.second);
    permission->requestAccess([answer](bool granted) { answer->yield(granted); });
    auto granted = co_await stream.next();
    co_return granted.value_or(false);
}

} // namespace nuvlo::audio
