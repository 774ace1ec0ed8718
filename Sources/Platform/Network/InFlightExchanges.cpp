#include "Platform/Network/InFlightExchanges.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "Platform/Network/ExchangeInterrupter.h"
#include "Platform/Network/TimeOutWatch.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::net {

InFlightExchanges::Ticket::Ticket(std::shared_ptr<InFlightExchanges> owner, const runtime::Runtime* runtime,
                                  std::uint64_t id)
    : owner_(std::move(owner))
    , runtime_(runtime)
    , id_(id)
{
}

InFlightExchanges::Ticket::Ticket(Ticket&& other) noexcept
    : owner_(std::move(other.owner_))
    , runtime_(other.runtime_)
    , id_(other.id_)
{
}

InFlightExchanges::Ticket& InFlightExchanges::Ticket::operator=(Ticket&& other) noexcept
{
    if (this != &other) {
        if (owner_)
            owner_->remove(runtime_, id_);
        owner_ = std::move(other.owner_);
        runtime_ = other.runtime_;
        id_ = other.id_;
    }
    return *this;
}

InFlightExchanges::Ticket::~Ticket()
{
    if (owner_)
        owner_->remove(runtime_, id_);
}

std::optional<InFlightExchanges::Added> InFlightExchanges::add(runtime::Runtime& runtime)
{
    std::lock_guard lock(mutex_);
    if (ended_)
        return std::nullopt;
    auto found = ofRuntime_.find(&runtime);
    if (found == ofRuntime_.end()) {
        // Under the lock, which the release also takes: the runtime's list runs its releases
        // outside its own lock, so a runtime that ends meanwhile finds this entry and cancels it.
        auto atEnd = runtime.atEnd([weak = weak_from_this(), key = &runtime] {
            if (auto self = weak.lock())
                self->endOf(key);
        });
        if (!atEnd)
            return std::nullopt;
        auto network = runtime.networkExecutor();
        auto timeOuts = std::make_shared<TimeOutWatch>(runtime.sharedClock(), network);
        found = ofRuntime_.emplace(&runtime, OfRuntime{std::move(network), std::move(timeOuts), {}, std::move(*atEnd)}).first;
    }
    const auto id = next_++;
    auto interrupter = std::make_shared<ExchangeInterrupter>(found->second.timeOuts);
    found->second.exchanges.emplace_back(id, interrupter);
    return Added{std::move(interrupter), Ticket(shared_from_this(), &runtime, id)};
}

void InFlightExchanges::remove(const runtime::Runtime* runtime, std::uint64_t id)
{
    std::lock_guard lock(mutex_);
    auto found = ofRuntime_.find(runtime);
    if (found == ofRuntime_.end())
        return;
    auto& exchanges = found->second.exchanges;
    auto entry = std::find_if(exchanges.begin(), exchanges.end(), [id](const auto& e) { return e.first == id; });
    if (entry == exchanges.end())
        return;
    *entry = std::move(exchanges.back());
    exchanges.pop_back();
}

void InFlightExchanges::cancelEach(const OfRuntime& ofRuntime)
{
    for (const auto& entry : ofRuntime.exchanges)
        boost::asio::post(ofRuntime.network, [weak = entry.second] {
            if (auto interrupter = weak.lock())
                interrupter->interrupt(NetworkFailure::cancelled);
        });
}

void InFlightExchanges::endOf(const runtime::Runtime* runtime)
{
    OfRuntime ended;
    {
        std::lock_guard lock(mutex_);
        auto found = ofRuntime_.find(runtime);
        if (found == ofRuntime_.end())
            return;
        ended = std::move(found->second);
        ofRuntime_.erase(found);
    }
    cancelEach(ended);
}

void InFlightExchanges::end()
{
    std::map<const runtime::Runtime*, OfRuntime> ended;
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
        ended.swap(ofRuntime_);
    }
    for (const auto& [runtime, ofRuntime] : ended)
        cancelEach(ofRuntime);
}

} // namespace nuvlo::net
