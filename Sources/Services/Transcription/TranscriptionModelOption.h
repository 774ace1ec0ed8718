// One model that can transcribe speech, as every transcription model picker shows it, and the one
// way to ask the backend for all of them: installed local models, offered API models and the
// current model. Keeps no state and never fails: what the backend cannot answer comes back empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/JSON/FieldHash.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

class APIClient;

struct TranscriptionModelOption {
    // What the backend takes when this model is chosen: a local variant's name or an API model id.
    std::string id{};
    std::string displayName{};
    bool isApiModel = false;
    std::optional<std::string> provider{};

    static constexpr auto fields()
    {
        using T = TranscriptionModelOption;
        return json::fields(json::required("id", &T::id), json::required("displayName", &T::displayName),
                            json::required("isApiModel", &T::isApiModel), json::optional("provider", &T::provider));
    }

    struct LoadResult {
        // In the backend's order.
        std::vector<TranscriptionModelOption> apiModels{};
        // Sorted by display name in code-point order of the composed text.
        std::vector<TranscriptionModelOption> localModels{};
        // Empty when the backend did not tell it.
        std::string currentModelId{};
    };

    // The three questions in turn; each failure only empties its own part.
    static boost::asio::awaitable<LoadResult> loadAll(APIClient& client);
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::TranscriptionModelOption> : nuvlo::json::FieldHash<nuvlo::TranscriptionModelOption> {};
