// What the owner of a live socket reaches of its recorder: the task scope its work runs in, the
// sockets' common address, opening and timing, and what the server's messages become.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::runtime {
class TaskScope;
}

namespace nuvlo::meeting {

struct LiveTranscriptionResponse;

class LiveSocketSession {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;

    virtual runtime::TaskScope& recorderTasks() = 0;
    // A source's socket address; its meeting and the session are given ids when they have none.
    // Throws without the backend's transcription settings.
    virtual std::string openingSocketURL(AudioSource source, const std::string& sourceName, bool reconnecting) = 0;
    virtual Socket makeLiveSocket(const std::string& url) const = 0;
    // Until the socket's first message, after which its receive loop runs.
    virtual boost::asio::awaitable<void> awaitFirstLiveMessage(Socket socket, AudioSource source) = 0;
    virtual boost::asio::awaitable<void> sendNativeStreamTimingControl(AudioSource source, bool replayingRetainedAudio) = 0;
    // A later message's response, unless it is a status that only informs or switches live off.
    virtual std::optional<LiveTranscriptionResponse> transcriptToApply(const std::string& text) = 0;
    virtual void appendLiveLines(const std::vector<TranscriptionLine>& lines, AudioSource source) = 0;

protected:
    ~LiveSocketSession() = default;
};

} // namespace nuvlo::meeting
