// The audio of one source kept from capture until the backend acknowledges it, so that after a
// reconnection what was not acknowledged is sent again, in order, ahead of new audio. Memory is
// bounded by a byte budget, and by 10 s of audio while a connection has acknowledged nothing.
// Every call holds the lock, also while the passed send, timing and live functions run: they
// must not call back into the same instance.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Services/AudioProcessing/SecondsClock.h"

namespace nuvlo::meeting {

class OutboundAudioRetention {
public:
    static constexpr std::size_t defaultMaxBytes = 38'400'000;  // 1,200 s of 16 kHz mono 16-bit audio
    static constexpr std::size_t unconfirmedMaxBytes = 320'000; // 10 s
    static constexpr double bytesPerSecond = 32'000;

    struct Chunk {
        double startElapsed = 0;  // recording seconds of its first sample
        std::shared_ptr<const std::string> data;
        std::uint64_t absoluteStart = 0;  // stream position of its first byte
        std::uint64_t end() const { return absoluteStart + data->size(); }
    };

    struct ReplayResult {
        std::size_t replayedChunks = 0;
        std::size_t replayedBytes = 0;
        std::uint64_t discardedBytes = 0;  // the running total dropped for the budget
        bool droppedUnconfirmed = false;
        bool operator==(const ReplayResult&) const = default;
    };

    using Send = std::function<void(const Chunk&)>;

    // `uptime` defaults to the runtime's monotonic clock.
    explicit OutboundAudioRetention(std::size_t maxBytes = defaultMaxBytes, audio::SecondsClock uptime = {});

    // Keeps the bytes and, while live and `canSend()` holds, sends them at once; otherwise the
    // stream stops being live until the next replay.
    void submit(std::shared_ptr<const std::string> data, double startElapsed, const std::function<bool()>& canSend,
                const Send& send);
    // The cumulative count of an acknowledgement on the current connection.
    void acknowledge(std::uint64_t connectionBytes);
    // On a new connection: announces where the retained audio starts, sends it, goes live. With
    // nothing retained the announcement has no place (none): the first chunk that follows names
    // its own.
    ReplayResult replay(const std::function<void(std::optional<double>)>& timing, const Send& send,
                        const std::function<void()>& goLive);
    void reset();

    // The byte count of an acknowledgement message; none for any other text.
    static std::optional<std::uint64_t> acknowledgedBytes(std::string_view message);

    // Seconds sent audio has waited for acknowledgement, once the connection acknowledged anything.
    std::optional<double> acknowledgementWaitSeconds() const;

    std::size_t retainedBytes() const;
    bool isLive() const;

private:
    void evictIfOverLimit();

    std::size_t maxBytes_;
    audio::SecondsClock uptime_;
    mutable std::mutex mutex_;
    std::deque<Chunk> chunks_;
    std::size_t retainedBytes_ = 0;
    std::uint64_t totalAppended_ = 0;
    std::uint64_t connectionBase_ = 0;
    std::uint64_t sentThrough_ = 0;
    bool isLive_ = false;
    bool hasHadConnection_ = false;
    bool confirmationSeen_ = false;
    std::optional<double> awaitingSince_;
    std::uint64_t discardedBytes_ = 0;
};

} // namespace nuvlo::meeting
