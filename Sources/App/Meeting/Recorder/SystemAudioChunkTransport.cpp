#include "App/Meeting/Recorder/SystemAudioChunkTransport.h"

#include "Platform/Network/WebSocketTask.h"

namespace nuvlo::meeting {

namespace {

class WebSocketChunkTransport final : public SystemAudioChunkTransport {
public:
    explicit WebSocketChunkTransport(std::shared_ptr<net::WebSocketTask> socket)
        : socket_(std::move(socket))
    {
    }

    void sendMarker(std::string text) override
    {
        socket_->send(net::WebSocketMessage::Kind::text, std::make_shared<const std::string>(std::move(text)));
    }

    void sendChunk(std::shared_ptr<const std::string> bytes, Completion completion) override
    {
        socket_->send(net::WebSocketMessage::Kind::binary, std::move(bytes), std::move(completion));
    }

private:
    std::shared_ptr<net::WebSocketTask> socket_;
};

} // namespace

std::shared_ptr<SystemAudioChunkTransport> SystemAudioChunkTransport::over(std::shared_ptr<net::WebSocketTask> socket)
{
    return std::make_shared<WebSocketChunkTransport>(std::move(socket));
}

} // namespace nuvlo::meeting
