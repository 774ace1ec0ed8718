#include "Platform/Network/TcpConnect.h"
#include "Platform/Network/AwaitTuple.h"

#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace nuvlo::net {

namespace asio = boost::asio;
using asio::awaitable;
using tcp = asio::ip::tcp;
using Addresses = std::vector<tcp::endpoint>;

namespace {


class LoopbackCache {
public:
    std::optional<Addresses> find(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(key);
        return found == entries_.end() ? std::nullopt : std::optional<Addresses>(found->second);
    }

    void keepIfLoopback(const std::string& key, const Addresses& addresses)
    {
        for (const auto& address : addresses)
            if (!address.address().is_loopback())
                return;
        std::lock_guard lock(mutex_);
        entries_.emplace(key, addresses);
    }

private:
    std::mutex mutex_;
    std::map<std::string, Addresses> entries_;
};

LoopbackCache& loopbackCache()
{
    static LoopbackCache cache;
    return cache;
}

std::optional<Addresses> numericAddress(const Endpoint& endpoint)
{
    boost::system::error_code ec;
    auto address = asio::ip::make_address(endpoint.host, ec);
    unsigned short port = 0;
    const auto* end = endpoint.port.data() + endpoint.port.size();
    const auto read = std::from_chars(endpoint.port.data(), end, port);
    if (ec || read.ec != std::errc() || read.ptr != end)
        return std::nullopt;
    return Addresses{tcp::endpoint(address, port)};
}

// getaddrinfo cannot be stopped: an interruption completes the wait at once, and a late answer
// is dropped.
struct Resolution {
    tcp::resolver resolver;
    std::optional<asio::any_completion_handler<void(boost::system::error_code, Addresses)>> waiter;

    explicit Resolution(const asio::any_io_executor& executor)
        : resolver(executor)
    {
    }

    void complete(boost::system::error_code ec, Addresses addresses)
    {
        if (auto handler = std::exchange(waiter, std::nullopt))
            asio::post(resolver.get_executor(), [handler = std::move(*handler), ec, addresses]() mutable {
                std::move(handler)(ec, std::move(addresses));
            });
    }
};

awaitable<Addresses> resolve(const asio::any_io_executor& executor, const Endpoint& endpoint,
                             const std::shared_ptr<ExchangeInterrupter>& interrupter)
{
    const auto key = endpoint.host + ":" + endpoint.port;
    if (auto cached = loopbackCache().find(key))
        co_return std::move(*cached);
    auto resolution = std::make_shared<Resolution>(executor);
    std::weak_ptr<Resolution> weak = resolution;
    auto start = [resolution, &endpoint](auto handler) {
        resolution->waiter.emplace(std::move(handler));
        resolution->resolver.async_resolve(
            endpoint.host, endpoint.port, [resolution](boost::system::error_code ec, tcp::resolver::results_type found) {
                resolution->complete(ec, Addresses(found.begin(), found.end()));
            });
    };
    interrupter->whileResolving([weak] {
        if (auto resolution = weak.lock()) {
            resolution->resolver.cancel();
            resolution->complete(asio::error::operation_aborted, {});
        }
    });
    auto [ec, addresses] = co_await asio::async_initiate<const decltype(tuple)&, void(boost::system::error_code, Addresses)>(
        start, tuple);
    interrupter->whileResolving({});
    interrupter->check(ec);
    if (addresses.empty())
        throw makeNetworkError(asio::error::host_not_found);
    loopbackCache().keepIfLoopback(key, addresses);
    co_return addresses;
}

} // namespace

awaitable<void> connectStream(boost::beast::tcp_stream& stream, Endpoint endpoint,
                              std::shared_ptr<ExchangeInterrupter> interrupter)
{
    interrupter->check({});
    auto addresses = numericAddress(endpoint);
    if (!addresses)
        addresses = co_await resolve(stream.get_executor(), endpoint, interrupter);
    auto [connectError, connected] = co_await stream.async_connect(*addresses, tuple);
    interrupter->check(connectError);
}

} // namespace nuvlo::net
