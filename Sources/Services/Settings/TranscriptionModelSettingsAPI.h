// Choosing how dictations are transcribed: the models the backend offers, the API switches (all,
// per provider, per model) and the swap of the active model. Each fails with
// APIError::backendNotAvailable at once while the backend is not available.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/SwapTranscriptionModelResponse.h"
#include "Models/TranscriptionAPIModelsResponse.h"
#include "Models/TranscriptionAPIToggleResponse.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<TranscriptionAPIModelsResponse> getApiTranscriptionModels(APIClient& client);
// A successful swap writes the model id into a filled transcription-settings cache; an empty one stays empty.
boost::asio::awaitable<SwapTranscriptionModelResponse> swapTranscriptionModel(APIClient& client, std::string modelId);
boost::asio::awaitable<TranscriptionAPIToggleResponse> toggleApiTranscriptionModels(APIClient& client, bool enabled);
// These two return the answer's body unparsed.
boost::asio::awaitable<std::string> updateTranscriptionProvider(APIClient& client, std::string provider, bool enabled);
boost::asio::awaitable<std::string> updateTranscriptionApiModel(APIClient& client, std::string provider,
                                                                std::string modelId, bool enabled, bool setAsDefault);

} // namespace nuvlo
