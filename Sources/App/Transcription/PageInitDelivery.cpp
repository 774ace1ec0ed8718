#include "App/Transcription/PageInitDelivery.h"

#include "Platform/Runtime/Sleep.h"

namespace nuvlo {

PageInitDelivery::PageInitDelivery(Deliver deliver)
    : state_(std::make_shared<State>())
{
    state_->deliver = std::move(deliver);
}

PageInitDelivery::~PageInitDelivery() { tasks_.close(); }

void PageInitDelivery::send(boost::json::value event, int retries, runtime::Duration interval)
{
    const auto generation = ++state_->generation;
    state_->pending = std::move(event);
    // The first delivery goes at once, ahead of whatever the page is sent next.
    const auto deliver = state_->deliver;
    const auto first = *state_->pending;
    deliver(first);
    if (state_->ready || retries < 1)
        return;
    tasks_.spawn("page init", repeat(state_, generation, retries, interval));
}

boost::asio::awaitable<void> PageInitDelivery::repeat(std::weak_ptr<State> weak, std::uint64_t generation,
                                                      int retries, runtime::Duration interval)
{
    for (int remaining = retries - 1; remaining >= 0; --remaining) {
        if (!co_await runtime::sleepFor(interval))
            co_return;
        auto state = weak.lock();
        if (!state || state->generation != generation || !state->pending)
            co_return;
        const auto deliver = state->deliver;
        const auto event = *state->pending;
        deliver(event);
        if (state->ready)
            co_return;
    }
}

bool PageInitDelivery::acknowledgeReady()
{
    if (state_->ready)
        return false;
    state_->ready = true;
    return true;
}

void PageInitDelivery::navigationStarted()
{
    state_->ready = false;
    ++state_->generation;
    state_->pending.reset();
}

void PageInitDelivery::stop() { ++state_->generation; }

} // namespace nuvlo
