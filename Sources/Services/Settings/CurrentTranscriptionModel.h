// The transcription model the backend uses now, from its model settings.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

// A failed read or an answer that does not decode is logged and thrown unchanged.
boost::asio::awaitable<std::string> getCurrentTranscriptionModel(APIClient& client);
// The same model as the transcription pane reads it: only the five fields that pane writes back
// must be there. A failed read or an answer without them throws; nothing is logged.
boost::asio::awaitable<std::string> loadTranscriptionModelSetting(APIClient& client);
// Writes the model settings back as read, every key kept, with only the transcription model
// changed. A failed read or write, or an answer without the pane's five fields, throws; nothing
// is logged.
boost::asio::awaitable<void> setCurrentTranscriptionModel(APIClient& client, std::string modelId);

} // namespace nuvlo
