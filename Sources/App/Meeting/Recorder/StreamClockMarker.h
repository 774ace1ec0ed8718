// When one stream's clock marker is due: at most one per 2 s of its audio, always after a reset.
// Each recording's stream has its own, so audio a stopped recording still sends keeps its markers
// whatever the next recording does. Used from the sending threads and the main thread; every
// call holds the lock.
#pragma once

#include <mutex>
#include <optional>

namespace nuvlo::meeting {

class StreamClockMarker {
public:
    static constexpr double interval = 2.0;

    void reset();
    // True when a marker is due for audio starting at `elapsed`, which it then records.
    bool claim(double elapsed);

private:
    std::mutex mutex_;
    std::optional<double> last_;
};

} // namespace nuvlo::meeting
