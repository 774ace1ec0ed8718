// How the stand-in writes a scripted answer on an HTTP connection: after its delay, whole or in
// pieces, or as a hang, garbage or a dropped connection. Private to the stand-in.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>

#include "Support/StandInBackend/StandInServer.h"

namespace nuvlo::testing {

// Writes the answer; true when the connection can carry the next request.
boost::asio::awaitable<bool> perform(StandInBackend::Impl* impl, std::shared_ptr<boost::beast::tcp_stream> stream,
                                     const ScriptedAnswer& answer, bool keepAlive);
// The answer's status and headers on an HTTP/1.1 message.
template <typename Message>
void applyHead(Message& message, const ScriptedAnswer& answer)
{
    message.version(11);
    message.result(unsigned(answer.status));
    for (const auto& [name, value] : answer.headers.fields())
        message.set(name, value);
}

// An answer with only a status, the connection closed after it.
boost::asio::awaitable<void> writeStatusOnly(boost::beast::tcp_stream& stream, int status);

} // namespace nuvlo::testing
