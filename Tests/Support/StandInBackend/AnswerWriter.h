// How the stand-in writes a scripted answer on an HTTP connection: after its delay, whole or in
// pieces, or as a hang, garbage or a dropped connection. Private to the stand-in.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "Support/StandInBackend/StandInServer.h"

namespace nuvlo::testing {

// Writes the answer; true when the connection can carry the next request.
boost::asio::awaitable<bool> perform(StandInBackend::Impl* impl, std::shared_ptr<boost::beast::tcp_stream> stream,
                                     const ScriptedAnswer& answer, bool keepAlive);
// An answer with only a status, the connection closed after it.
boost::asio::awaitable<void> writeStatusOnly(boost::beast::tcp_stream& stream, int status);

} // namespace nuvlo::testing
