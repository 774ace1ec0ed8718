// The transcription model the backend uses now, from its model settings.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

// A failed read or an answer that does not decode is logged (unless `quiet`) and thrown unchanged.
boost::asio::awaitable<std::string> getCurrentTranscriptionModel(APIClient& client, bool quiet = false);
// Writes the model settings back as read, every key kept, with only the transcription model
// changed. A failed read or write, or an answer that does not decode, throws; nothing is logged.
boost::asio::awaitable<void> setCurrentTranscriptionModel(APIClient& client, std::string modelId);

} // namespace nuvlo
