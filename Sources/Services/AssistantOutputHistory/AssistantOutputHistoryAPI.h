// Turning a stored output of the writing assistant back into a live session.
#pragma once

#include <cstdint>

#include <boost/asio/awaitable.hpp>

#include "Models/AssistantSessionRehydrateResponse.h"

namespace nuvlo {

class APIClient;

// POST /assistant-sessions/rehydrate-from-history/<id>, without a body. Fails at once with
// APIError::backendNotAvailable while the backend is not known to be up; an answer outside
// 200–299 fails with APIError::serverError; a failure to send is the platform's error, unchanged.
boost::asio::awaitable<AssistantSessionRehydrateResponse> rehydrateAssistantSession(APIClient& client, std::int64_t id);

} // namespace nuvlo
