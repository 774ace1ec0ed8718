// The client's control texts on a live socket: one-line JSON objects written exactly so,
// seconds with four decimals.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct LiveSocketMessages {
    // The audio frame sent next starts at `elapsedSeconds` of recording time.
    static std::string streamClock(double elapsedSeconds);
    // The audio that follows on this connection starts at `offsetSeconds`.
    static std::string streamTiming(double offsetSeconds);
    static std::string captureState(bool paused);
    static std::string liveTranscription(bool enabled);
    static std::string forceTerminate();
};

} // namespace nuvlo::meeting
