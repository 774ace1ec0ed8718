// What an owner runs once as it ends, for the things registered with it while they live: the
// in-flight exchanges and kept connections of a runtime or a session. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::runtime {

class EndingList {
public:
    EndingList();
    ~EndingList();
    EndingList(const EndingList&) = delete;
    EndingList& operator=(const EndingList&) = delete;

    // `release` runs at end() unless the subscription went first; none once the owner has ended,
    // so the caller releases at once what it meant to keep.
    std::optional<Subscription> add(std::function<void()> release);
    // Runs each registered release once, outside the list's lock; later adds are refused.
    void end();

private:
    struct State {
        std::mutex mutex;
        std::map<std::uint64_t, std::function<void()>> releases;
        std::uint64_t next = 0;
        bool ended = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace nuvlo::runtime
