#include "Services/Settings/SerialQueue.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo {

SerialQueue::Turn::~Turn()
{
    if (queue_)
        queue_->release();
}

boost::asio::awaitable<SerialQueue::Turn> SerialQueue::wait()
{
    auto executor = co_await boost::asio::this_coro::executor;
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
        [this, executor](boost::asio::any_completion_handler<void()> handler) {
            enqueue({executor, std::move(handler)});
        },
        boost::asio::use_awaitable);
    co_return Turn(this);
}

void SerialQueue::enqueue(Waiter waiter)
{
    std::unique_lock lock(mutex_);
    if (busy_) {
        waiters_.push_back(std::move(waiter));
        return;
    }
    busy_ = true;
    lock.unlock();
    resume(std::move(waiter));
}

void SerialQueue::release()
{
    std::unique_lock lock(mutex_);
    if (waiters_.empty()) {
        busy_ = false;
        return;
    }
    auto next = std::move(waiters_.front());
    waiters_.pop_front();
    lock.unlock();
    resume(std::move(next));
}

void SerialQueue::resume(Waiter waiter)
{
    boost::asio::post(waiter.executor, [handler = std::move(waiter.resume)]() mutable { std::move(handler)(); });
}

} // namespace nuvlo
