// The request side of an exchange, apart from the reading side: Beast's serializer and parser
// are the heaviest templates of the session to compile.
#include "Platform/Network/HttpConnection.h"
#include "Platform/Network/AwaitTuple.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

namespace nuvlo::net {

namespace http = boost::beast::http;

namespace {

http::request<http::string_body> makeMessage(const HttpRequest& hop, const Endpoint& endpoint)
{
    http::request<http::string_body> message;
    auto verb = http::string_to_verb(hop.method);
    if (verb == http::verb::unknown)
        message.method_string(hop.method);
    else
        message.method(verb);
    message.target(endpoint.target);
    message.version(11);
    if (!hop.headers.contains("Host"))
        message.set(http::field::host, endpoint.hostHeader);
    if (!hop.headers.contains("User-Agent"))
        message.set(http::field::user_agent, "NuvloClient");
    for (const auto& [name, value] : hop.headers.fields())
        message.insert(name, value);
    message.body() = hop.body;
    message.prepare_payload();
    return message;
}

} // namespace

boost::asio::awaitable<void> HttpConnection::writeRequest(const HttpRequest& hop, const Endpoint& endpoint,
                                                          ExchangeInterrupter& interrupter)
{
    auto message = makeMessage(hop, endpoint);
    requestKeepsAlive_ = message.keep_alive();
    http::request_serializer<http::string_body> serializer(message);
    while (!serializer.is_done()) {
        auto writing = tls_ ? http::async_write_some(*tls_, serializer, tuple)
                            : http::async_write_some(stream_.socket(), serializer, tuple);
        auto [ec, written] = co_await std::move(writing);
        interrupter.check(ec);
        // A body still going out is progress; a request written whole leaves the gap counting
        // from the start, so a peer that never answers times out at the request's own bound.
        if (!serializer.is_done())
            interrupter.progress();
    }
}

} // namespace nuvlo::net
