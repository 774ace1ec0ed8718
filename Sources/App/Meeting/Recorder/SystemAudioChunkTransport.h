// The system-audio socket as the chunk sender sees it: text markers whose outcome does not
// matter, and audio chunks whose send failure is reported.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::meeting {

class SystemAudioChunkTransport {
public:
    using Completion = std::function<void(std::exception_ptr)>;
    virtual ~SystemAudioChunkTransport() = default;

    virtual void sendMarker(std::string text) = 0;
    virtual void sendChunk(std::shared_ptr<const std::string> bytes, Completion completion) = 0;

    // The live socket's non-awaiting send.
    static std::shared_ptr<SystemAudioChunkTransport> over(std::shared_ptr<net::WebSocketTask> socket);
};

} // namespace nuvlo::meeting
