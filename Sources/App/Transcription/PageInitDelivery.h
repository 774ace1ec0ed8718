// The ready handshake of a page host: whether the page of the current load has reported ready,
// and the init event, delivered at once and then every `interval` at most `retries` more times
// until the page is ready. A navigation start or a tear-down ends the series. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <boost/json/value.hpp>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class PageInitDelivery {
public:
    static constexpr int defaultRetries = 20;
    static constexpr runtime::Duration defaultInterval = std::chrono::milliseconds(350);

    using Deliver = std::function<void(const boost::json::value& event)>;

    explicit PageInitDelivery(Deliver deliver);
    ~PageInitDelivery();
    PageInitDelivery(const PageInitDelivery&) = delete;
    PageInitDelivery& operator=(const PageInitDelivery&) = delete;

    // A new series with `event`; an older series stops.
    void send(boost::json::value event, int retries = defaultRetries, runtime::Duration interval = defaultInterval);
    // The page's first valid ready report of this load: true, and the series stops after the
    // delivery under way; false when the page had reported ready already.
    bool acknowledgeReady();
    bool hasReceivedReadyAck() const { return state_->ready; }
    // A navigation started: not ready, and the pending event is dropped.
    void navigationStarted();
    // No more deliveries.
    void stop();

private:
    struct State {
        Deliver deliver;
        std::uint64_t generation = 0;
        std::optional<boost::json::value> pending;
        bool ready = false;
    };

    // The deliveries after the first, `interval` apart, while the series is current.
    static boost::asio::awaitable<void> repeat(std::weak_ptr<State> weak, std::uint64_t generation, int retries,
                                               runtime::Duration interval);

    std::shared_ptr<State> state_;
    runtime::TaskScope tasks_{"PageInitDelivery"};
};

} // namespace nuvlo
