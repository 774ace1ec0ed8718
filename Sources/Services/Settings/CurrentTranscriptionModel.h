// The transcription model the backend uses now, from its model settings.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

// A failed read or an answer that does not decode is logged and thrown unchanged.
boost::asio::awaitable<std::string> getCurrentTranscriptionModel(APIClient& client);

} // namespace nuvlo
