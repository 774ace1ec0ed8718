// A scripted answer sent chunked, one piece at a time with the scripted gap between pieces.
// Private to the stand-in.
#pragma once

#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

#include "Support/StandInBackend/StandInServer.h"

namespace nuvlo::testing {

// Stops, and counts the answer as dropped, when the client goes away (`watch`).
boost::asio::awaitable<void> writePieces(StandInBackend::Impl* impl, std::shared_ptr<boost::beast::tcp_stream> stream,
                                         const ScriptedAnswer& answer, std::shared_ptr<PeerWatch> watch);

} // namespace nuvlo::testing
