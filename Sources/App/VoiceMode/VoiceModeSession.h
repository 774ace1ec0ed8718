// One voice conversation or voiceprint enrollment on its own WebSocket: greets the backend with
// the output route, turns each frame into an event or a chunk of speech, sends the client's
// messages and reports the connection's end once, never after close(). Main thread only, except
// the socket box, which the capture thread uses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "App/VoiceMode/VoiceClientMessage.h"
#include "App/VoiceMode/VoiceOutputRoute.h"
#include "App/VoiceMode/VoiceServerEvent.h"
#include "App/VoiceMode/VoiceSocketBox.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo {

class APIClient;

class VoiceModeSession : public std::enable_shared_from_this<VoiceModeSession> {
public:
    enum class Kind { session, enrollment };

    // The session's loop and closing handshake run in `tasks`, which outlives the session.
    VoiceModeSession(Kind kind, APIClient& client, std::shared_ptr<runtime::TaskScope> tasks);

    // "ws" and "/voice-mode/ws?client=native&mode=<kind>" on the backend's base URL; throws
    // the transport's invalid-URL error when the base URL does not parse.
    static std::string endpointURL(const std::string& baseURL, Kind kind);

    Kind kind() const { return kind_; }
    const std::shared_ptr<VoiceSocketBox>& socketBox() const { return socketBox_; }
    bool hasSocket() const { return static_cast<bool>(task_); }
    // The hello has gone out on the socket: the backend holds a conversation to tell.
    bool isOpen() const { return task_ && open_; }
    bool closeReported() const { return closeReported_; }

    std::function<void(const VoiceServerEvent&)> onEvent;
    std::function<void(std::uint32_t speechID, const std::string& pcm)> onAudio;
    std::function<void(int code, const std::string& detail)> onClose;

    // Opens the socket, sends hello with `route` once open, then reads until the end. A failed
    // connection arrives through onClose.
    void connect(VoiceOutputRoute route);
    // Nothing before the hello has gone out (nor without a socket): no message goes ahead of it,
    // and a stop of a session not yet greeted has nothing to tell. A failed send is not reported.
    void send(const VoiceClientMessage& message);
    // Ends the connection with 1000 and reports nothing. Safe to call again.
    void close();

private:
    static boost::asio::awaitable<void> receiveMessages(std::weak_ptr<VoiceModeSession> weak,
                                                        std::shared_ptr<net::WebSocketTask> task, std::string hello);
    static boost::asio::awaitable<void> closeNormally(std::shared_ptr<net::WebSocketTask> task);
    void handleMessage(std::uint8_t kindOfFrame, const std::string& data);
    void reportClose(int code, const std::string& detail);

    Kind kind_;
    APIClient& client_;
    std::shared_ptr<runtime::TaskScope> tasks_;
    std::shared_ptr<VoiceSocketBox> socketBox_ = std::make_shared<VoiceSocketBox>();
    std::shared_ptr<net::WebSocketTask> task_;
    bool open_ = false;
    bool closeReported_ = false;
};

} // namespace nuvlo
