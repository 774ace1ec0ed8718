// What goes before each chunk of one stream that names its place: the stream timing when a
// connection's timing waits for its first chunk, and a clock marker at most once per 2 s of its
// audio, always after a reset or a deferred timing, and whenever a chunk does not start where the
// last one ended (a gap of the capture). Each recording's stream has its own, so audio a stopped
// recording still sends keeps its markers whatever the next recording does. Used from the
// sending threads and the main thread; every call holds the lock.
#pragma once

#include <mutex>
#include <optional>

namespace nuvlo::meeting {

class StreamClockMarker {
public:
    static constexpr double interval = 2.0;

    enum class Announcement { none, clock, timingAndClock };

    // After a stream timing was sent: the next chunk carries a marker.
    void reset();
    // The connection's timing is left to the next chunk sent, which names its own place in it.
    void deferTiming();
    // What is due before a chunk of `seconds` starting at `elapsed`, which it then records.
    Announcement claim(double elapsed, double seconds);

private:
    std::mutex mutex_;
    bool timingDeferred_ = false;
    std::optional<double> last_;
    std::optional<double> nextStart_;
};

} // namespace nuvlo::meeting
