#include "Support/StandInBackend/AnswerWriter.h"

#include <array>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include "Support/StandInBackend/PiecewiseAnswer.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
using Impl = StandInBackend::Impl;

namespace {

// A hang lasts until the client goes away; this only bounds the clock wait behind it.
constexpr auto kHangBound = std::chrono::hours(24 * 365);

awaitable<void> watchPeer(std::shared_ptr<beast::tcp_stream> stream, std::shared_ptr<PeerWatch> watch)
{
    std::array<char, 4096> sink{};
    while (true) {
        auto [ec, n] = co_await stream->async_read_some(asio::buffer(sink), tuple);
        if (ec)
            break;
    }
    watch->gone = true;
    if (auto pause = watch->pause.lock())
        pause->signal.emit(asio::cancellation_type::all);
}

} // namespace

awaitable<bool> perform(Impl* impl, std::shared_ptr<beast::tcp_stream> stream, const ScriptedAnswer& answer,
                        bool keepAlive)
{
    using Mode = ScriptedAnswer::Mode;
    const bool waits = answer.delay > runtime::Duration::zero() || answer.mode == Mode::hang || !answer.pieces.empty();
    std::shared_ptr<PeerWatch> watch;
    if (waits) {
        watch = std::make_shared<PeerWatch>();
        asio::co_spawn(impl->context, watchPeer(stream, watch), asio::detached);
    }
    if (!co_await impl->pauseFor(answer.delay, watch)) {
        impl->countDropped();
        co_return false;
    }
    switch (answer.mode) {
    case Mode::hang:
        co_await impl->pauseFor(kHangBound, watch);
        impl->countDropped();
        co_return false;
    case Mode::drop:
        co_return false;
    case Mode::garbage:
        co_await asio::async_write(*stream, asio::buffer(answer.garbage), tuple);
        co_return false;
    case Mode::answer:
        break;
    }
    if (!answer.pieces.empty()) {
        co_await writePieces(impl, stream, answer, watch);
        co_return false;
    }
    http::response<http::string_body> response;
    applyHead(response, answer);
    response.body() = answer.body;
    response.keep_alive(keepAlive && !waits);
    response.prepare_payload();
    auto [ec, n] = co_await http::async_write(*stream, response, tuple);
    co_return !ec && keepAlive && !waits;
}

awaitable<void> writeStatusOnly(beast::tcp_stream& stream, int status)
{
    http::response<http::string_body> response;
    response.version(11);
    response.result(unsigned(status));
    response.keep_alive(false);
    response.prepare_payload();
    co_await http::async_write(stream, response, tuple);
}

} // namespace nuvlo::testing
