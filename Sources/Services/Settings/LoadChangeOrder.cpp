#include "Services/Settings/LoadChangeOrder.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo {

LoadChangeOrder::Change::~Change()
{
    if (order_)
        order_->changeEnded();
}

LoadChangeOrder::Change LoadChangeOrder::beginChange()
{
    ++changesBegun_;
    ++changesUnderWay_;
    return Change(this);
}

boost::asio::awaitable<LoadChangeOrder::Turn> LoadChangeOrder::takeTurn()
{
    auto underWay = beginChange();
    auto turn = co_await turns_.wait();
    co_return Turn{std::move(underWay), std::move(turn)};
}

boost::asio::awaitable<void> LoadChangeOrder::changesSettled()
{
    if (changesUnderWay_ == 0)
        co_return;
    auto executor = co_await boost::asio::this_coro::executor;
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void()>(
        [this, executor](boost::asio::any_completion_handler<void()> handler) {
            waiters_.push_back({executor, std::move(handler)});
        },
        boost::asio::use_awaitable);
}

void LoadChangeOrder::changeEnded()
{
    if (--changesUnderWay_ > 0)
        return;
    for (auto& waiter : std::exchange(waiters_, {}))
        boost::asio::post(waiter.executor, [handler = std::move(waiter.resume)]() mutable { std::move(handler)(); });
}

} // namespace nuvlo
