#include "Support/StandInBackend/PiecewiseAnswer.h"

#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>

#include "Support/StandInBackend/AnswerWriter.h"

namespace nuvlo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::awaitable;
using Impl = StandInBackend::Impl;

awaitable<void> writePieces(Impl* impl, std::shared_ptr<beast::tcp_stream> stream, const ScriptedAnswer& answer,
                            std::shared_ptr<PeerWatch> watch)
{
    http::response<http::empty_body> head;
    applyHead(head, answer);
    head.chunked(true);
    head.keep_alive(false);
    http::response_serializer<http::empty_body> serializer(head);
    auto [headError, headBytes] = co_await http::async_write_header(*stream, serializer, tuple);
    bool whole = !headError;
    for (std::size_t i = 0; whole && i < answer.pieces.size(); ++i) {
        whole = i == 0 || co_await impl->pauseFor(answer.pieceDelay, watch);
        if (whole) {
            auto [ec, n] = co_await asio::async_write(*stream, http::make_chunk(asio::buffer(answer.pieces[i])), tuple);
            whole = !ec;
        }
    }
    if (!whole) {
        impl->countDropped();
        co_return;
    }
    co_await asio::async_write(*stream, http::make_chunk_last(), tuple);
}

} // namespace nuvlo::testing
