// Transcription readiness and the dictation history.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/TranscriptionHistoryResponse.h"

namespace nuvlo {

class APIClient;

// The text to show when the backend cannot transcribe now; nothing when it can, and on any
// failure (the backend down included).
boost::asio::awaitable<std::optional<std::string>> transcriptionUnavailableMessage(APIClient& client);

// GET /transcription/history?limit=…[&days=…].
boost::asio::awaitable<TranscriptionHistoryResponse> listTranscriptions(APIClient& client, std::optional<std::int64_t> days,
                                                                        std::int64_t limit);

} // namespace nuvlo
