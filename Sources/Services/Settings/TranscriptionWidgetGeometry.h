// The dictation widget's minimised state, size and position, stored inside the whole transcription
// settings record: each update is one change of that record (TranscriptionSettingsChange.h), keeping the
// client's cached copy in step. Within the process the updates take turns, in call order.
#pragma once

#include <cstdint>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

boost::asio::awaitable<void> updateTranscriptionWidgetMinimizedState(APIClient& client, bool minimized);
// Each dimension is truncated toward zero. A dimension that is not finite or does not fit a 64-bit
// integer throws std::invalid_argument before anything is sent.
boost::asio::awaitable<void> updateTranscriptionWidgetSize(APIClient& client, double width, double height);
// A coordinate that is not finite throws std::invalid_argument before anything is sent.
boost::asio::awaitable<void> updateTranscriptionWidgetPosition(APIClient& client, double x, double y,
                                                               std::int64_t screenID);

} // namespace nuvlo
