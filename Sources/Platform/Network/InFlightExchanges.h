// The exchanges a session has in flight. Each is cancelled, on its runtime's network thread, as
// the session or that runtime ends; one that has ended meanwhile is left alone. A runtime's end is
// registered once per session, not once per exchange, and the exchanges on one runtime share one
// time-out watch. Any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::runtime {
class Runtime;
}

namespace nuvlo::net {

class ExchangeInterrupter;
class TimeOutWatch;

class InFlightExchanges : public std::enable_shared_from_this<InFlightExchanges> {
public:
    // The exchange is cancelled at the end while its ticket lives.
    class Ticket {
    public:
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();

    private:
        friend class InFlightExchanges;
        Ticket(std::shared_ptr<InFlightExchanges> owner, const runtime::Runtime* runtime, std::uint64_t id);

        std::shared_ptr<InFlightExchanges> owner_;
        const runtime::Runtime* runtime_ = nullptr;
        std::uint64_t id_ = 0;
    };

    struct Added {
        std::shared_ptr<ExchangeInterrupter> interrupter;
        Ticket ticket;
    };

    // A new exchange on `runtime`, with its interrupter. None once the session or `runtime` has
    // ended: the exchange is then cancelled at once.
    std::optional<Added> add(runtime::Runtime& runtime);
    // The session ends: what is in flight is cancelled, and later exchanges are refused.
    void end();

private:
    struct OfRuntime {
        boost::asio::any_io_executor network;
        std::shared_ptr<TimeOutWatch> timeOuts;
        std::vector<std::pair<std::uint64_t, std::weak_ptr<ExchangeInterrupter>>> exchanges;
        runtime::Subscription atEnd;
    };

    void remove(const runtime::Runtime* runtime, std::uint64_t id);
    void endOf(const runtime::Runtime* runtime);
    static void cancelEach(const OfRuntime& ofRuntime);

    std::mutex mutex_;
    std::map<const runtime::Runtime*, OfRuntime> ofRuntime_;
    std::uint64_t next_ = 0;
    bool ended_ = false;
};

} // namespace nuvlo::net
