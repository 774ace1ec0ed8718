#include "App/Meeting/Recorder/WebSocketError.h"

namespace nuvlo::meeting {

namespace {

std::string webSocketErrorDescription(WebSocketError::Kind kind)
{
    return "The operation couldn’t be completed. (WebSocketError error " + std::to_string(static_cast<int>(kind)) + ".)";
}

} // namespace

WebSocketError::WebSocketError(Kind kind)
    : std::runtime_error(webSocketErrorDescription(kind))
    , kind_(kind)
{
}

LiveSocketConnectionTimeout::LiveSocketConnectionTimeout(AudioSource source)
    : std::runtime_error(source == AudioSource::microphone ? "WebSocket connection timeout"
                                                           : "System audio WebSocket connection timeout")
{
}

} // namespace nuvlo::meeting
