// The client's control texts on a live socket: one-line JSON objects written exactly so,
// seconds with four decimals; and the text of a frame the socket receives.
#pragma once

#include <optional>
#include <string>

namespace nuvlo::net {
struct WebSocketMessage;
}

namespace nuvlo::meeting {

struct LiveSocketMessages {
    // The audio frame sent next starts at `elapsedSeconds` of recording time.
    static std::string streamClock(double elapsedSeconds);
    // The audio that follows on this connection starts at `offsetSeconds`.
    static std::string streamTiming(double offsetSeconds);
    static std::string captureState(bool paused);
    static std::string liveTranscription(bool enabled);
    static std::string forceTerminate();
    // The text of a text frame, or of a binary frame that is UTF-8; none otherwise.
    static std::optional<std::string> frameText(const net::WebSocketMessage& message);
};

} // namespace nuvlo::meeting
