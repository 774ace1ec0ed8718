// One change of the whole transcription settings record: read it, change what the caller changes,
// write it back, keeping the client's cached copy in step. Every writer of the record within the
// process takes its turn here, in call order, so none writes back another's old value.
#pragma once

#include <functional>

#include <boost/asio/awaitable.hpp>

#include "Models/TranscriptionSettings.h"

namespace nuvlo {

class APIClient;

// A failed read, an answer that does not decode, or a failed write throws; nothing is written
// after a failed read. The cache holds what was read until the write is accepted, then what was
// written.
boost::asio::awaitable<void> changeTranscriptionSettings(APIClient& client,
                                                         std::function<void(TranscriptionSettings&)> change);

} // namespace nuvlo
