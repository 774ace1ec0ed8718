// Publishes events to subscribers on the main thread. Subscribers may unsubscribe, or subscribe
// others, while an event is being delivered; a subscriber removed during delivery is not called.
// One sequence: subscribing or sending off the thread that first did either fails at once.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Runtime/SequenceCheck.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo::runtime {

template <typename... Args>
class EventSubject {
public:
    using Handler = std::function<void(const Args&...)>;

    [[nodiscard]] Subscription subscribe(Handler handler)
    {
        sequence_.verify("EventSubject");
        auto id = state_->nextId++;
        state_->handlers.emplace(id, std::make_shared<Handler>(std::move(handler)));
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto state = weak.lock())
                state->handlers.erase(id);
        });
    }

    void send(const Args&... args) const
    {
        sequence_.verify("EventSubject");
        // Held here: a subscriber may destroy the subject's owner, and with it the subject.
        auto state = state_;
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> snapshot(state->handlers.begin(),
                                                                                 state->handlers.end());
        for (auto& [id, handler] : snapshot)
            if (state->handlers.count(id))
                (*handler)(args...);
    }

    std::size_t subscriberCount() const { return state_->handlers.size(); }

private:
    struct State {
        std::uint64_t nextId = 1;
        std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    SequenceCheck sequence_;
};

} // namespace nuvlo::runtime
