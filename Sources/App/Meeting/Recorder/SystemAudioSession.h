// What the system-audio side reaches of its recorder: the recording as it goes, the recording
// clock, the task scope its work runs in, the status line, the live sockets' common opening,
// timing and close, what the server's messages become, and the end of a recording that cannot go
// on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Meeting/Recorder/AudioSource.h"
#include "App/Meeting/Recorder/ConnectionState.h"
#include "App/Meeting/Recorder/TranscriptionLine.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::runtime {
class TaskScope;
}

namespace nuvlo::meeting {

class RecordingClock;
struct LiveTranscriptionResponse;

class SystemAudioSession {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;

    // The recorder as it is when asked.
    struct CaptureFacts {
        bool isRecording = false;
        bool isCapturePaused = false;
        bool isCleaningUp = false;
        bool microphoneEnabled = true;
        bool hasMicrophoneSocket = false;
        ConnectionState connectionState = ConnectionState::ready;
        // Raised by every stop and clean-up.
        std::uint64_t startGeneration = 0;
    };

    virtual CaptureFacts captureFacts() const = 0;
    virtual RecordingClock& recordingClock() = 0;
    virtual runtime::TaskScope& recorderTasks() = 0;
    virtual void showStatusMessage(std::string text) = 0;
    // A source's socket address; its meeting and the session are given ids when they have none.
    // Throws without the backend's transcription settings.
    virtual std::string openingSocketURL(AudioSource source, const std::string& sourceName, bool reconnecting) = 0;
    virtual Socket makeLiveSocket(const std::string& url) const = 0;
    // Until the socket's first message, after which its receive loop runs.
    virtual boost::asio::awaitable<void> awaitFirstLiveMessage(Socket socket, AudioSource source) = 0;
    virtual boost::asio::awaitable<void> sendNativeStreamTimingControl(AudioSource source, bool replayingRetainedAudio) = 0;
    virtual void closeWithTerminate(Socket socket, std::function<void(std::function<void()>)> afterQueued) = 0;
    // A later message's response, unless it is a status that only informs or switches live off.
    virtual std::optional<LiveTranscriptionResponse> transcriptToApply(const std::string& text) = 0;
    virtual void appendLiveLines(const std::vector<TranscriptionLine>& lines, AudioSource source) = 0;
    // Stops the recording, its post-stop actions included, and shows the error.
    virtual void failRecording() = 0;

protected:
    ~SystemAudioSession() = default;
};

} // namespace nuvlo::meeting
