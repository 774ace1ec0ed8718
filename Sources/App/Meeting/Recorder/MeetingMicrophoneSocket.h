// The microphone's live socket: its address and opening with the first-message wait, its
// messages (acknowledgements count only on the current socket; anything else is transcript), its
// reconnection with back-off, the recovery task that runs it, and the final give-up. It writes the
// recorder's values it shows; its recovery task and the generation recoveries carry are its own,
// and its tasks run in the recorder's scope. The socket itself is the current MicrophoneRecording's.
// Main thread only. Made with std::make_shared; its tasks hold it weakly.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::net {
class WebSocketTask;
struct WebSocketMessage;
} // namespace nuvlo::net

namespace nuvlo::meeting {

class MicrophoneSocketSession;
struct LiveTranscriptionValues;

class MeetingMicrophoneSocket : public std::enable_shared_from_this<MeetingMicrophoneSocket> {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;
    // Its log lines keep the recorder's context.
    static constexpr const char* logContext = "LiveTranscriptionViewModel";

    MeetingMicrophoneSocket(MicrophoneSocketSession& session, LiveTranscriptionValues& values);
    ~MeetingMicrophoneSocket();
    MeetingMicrophoneSocket(const MeetingMicrophoneSocket&) = delete;
    MeetingMicrophoneSocket& operator=(const MeetingMicrophoneSocket&) = delete;

    // "ws://localhost:<port>/whisper-live/asr?…" with the microphone's query items.
    std::string microphoneSocketURL() const;
    boost::asio::awaitable<void> startListening();
    // A start's connection, with its timing, when the microphone is on.
    boost::asio::awaitable<void> connectMicrophoneForRecording();
    // A server message's text, as the first of a connection or a later one.
    void processTranscriptionMessage(const std::string& text);
    void processMicrophoneTranscriptionMessage(const std::string& text);
    // One message of the socket's receive loop.
    void handleMicrophoneMessage(const Socket& socket, const net::WebSocketMessage& message);

    boost::asio::awaitable<void> reconnectWebSocket();
    void recoverMicrophoneWebSocket(const std::string& reason);
    // Awaits a reconnection without holding the socket's owner: its failure, or none.
    static boost::asio::awaitable<std::exception_ptr> reconnectReleasing(std::shared_ptr<MeetingMicrophoneSocket> self);
    // Both recoveries, the socket's and the input's, carry a generation: a raised one makes the
    // older ones end without acting. This cancels the socket's and raises it.
    std::uint64_t cancelRecovery();
    std::uint64_t recoveryGeneration() const { return recoveryGeneration_; }

private:
    void giveUpMicrophoneRecovery();
    static boost::asio::awaitable<void> recoveryTask(std::weak_ptr<MeetingMicrophoneSocket> weak, std::uint64_t generation);

    MicrophoneSocketSession& session_;
    LiveTranscriptionValues& values_;
    std::optional<runtime::TaskId> recoveryTask_;
    std::uint64_t recoveryGeneration_ = 0;
};

} // namespace nuvlo::meeting
