// Throttles the microphone level for the panel's meter to one report per 66 ms, except that a
// fall to silence is reported at once. Any thread; the handler runs after the lock is released.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace nuvlo {

class VoiceLevelMeter {
public:
    using Handler = std::function<void(float level)>;
    static constexpr std::uint64_t reportIntervalNanoseconds = 66'000'000;

    // Also clears the throttle, so the next update is reported.
    void setHandler(Handler handler);
    // A level measured at a monotonic time in nanoseconds.
    void update(float level, std::uint64_t nowNanoseconds);

private:
    std::mutex lock_;
    Handler handler_;
    std::optional<std::uint64_t> lastEmitNanoseconds_;
    float lastEmittedLevel_ = 0;
};

} // namespace nuvlo
