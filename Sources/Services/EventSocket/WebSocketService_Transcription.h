// The dictation side of the event socket: readiness of the transcription model, its unloading,
// a finished recording with its context, and the backend's dictation events as typed events.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Services/EventSocket/WebSocketEvent.h"

namespace nuvlo {

class WebSocketService;

class WebSocketService_Transcription {
public:
    static constexpr std::string_view notConnectedText = "Not connected to server";
    static constexpr std::string_view localMicrophoneSource = "local_mic";

    explicit WebSocketService_Transcription(WebSocketService& parent);

    // Sends "init_transcription"; throws notConnected (after a transcriptionFailed event) or the
    // transport's error. Readiness arrives later as modelReady.
    boost::asio::awaitable<void> initializeTranscription();
    boost::asio::awaitable<void> scheduleModelUnload(int delaySeconds);
    boost::asio::awaitable<void> cancelModelUnload();

    // The context frame, then the recording as one binary frame; problems become events.
    void sendAudioDataWithContext(std::string audio, std::optional<std::string> appName,
                                  std::optional<std::string> windowTitle, std::optional<std::string> taskCategory,
                                  std::optional<std::string> flowContext, bool forMeeting,
                                  std::optional<boost::json::object> clarificationContext);

    void setAudioChunkInfo(const std::string& chunkId, std::string source, std::optional<std::string> applicationName);
    // Forgets chunks registered more than 300 s ago.
    void cleanupOldChunks();

    // Routes by the message's "event".
    void handleWebSocketMessage(const boost::json::object& message);
    void handleTranscriptionCompleted(const boost::json::object& json);
    void handleTranscriptionFailedEvent(const boost::json::object& json);
    void handleFlowContextTranscriptionCompleted(const boost::json::object& json);

private:
    struct UnloadAction;
    boost::asio::awaitable<void> sendUnloadAction(const UnloadAction& action, boost::json::object message);
    // Publishes from a new main-thread task, after the current handling has returned.
    void publishLater(WebSocketEvent event);

    WebSocketService& parent_;
};

} // namespace nuvlo
