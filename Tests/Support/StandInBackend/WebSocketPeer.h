// The stand-in's WebSocket side: a scripted peer on a connection whose upgrade request came in.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "Support/StandInBackend/StandInServer.h"

namespace nuvlo::testing {

// Accepts (or refuses, as scripted) the upgrade and plays the path's script until the socket ends.
boost::asio::awaitable<void> serveSocket(StandInBackend::Impl* impl, boost::beast::tcp_stream stream,
                                         boost::beast::http::request<boost::beast::http::string_body> upgrade,
                                         RecordedRequest record);

} // namespace nuvlo::testing
