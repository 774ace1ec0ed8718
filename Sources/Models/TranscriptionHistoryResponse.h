// A list of past dictations, in the order the backend sends them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Models/TranscriptionRecord.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionHistoryResponse {
    bool success = false;
    std::vector<TranscriptionRecord> transcriptions;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = TranscriptionHistoryResponse;
        return json::fields(json::required("success", &T::success), json::required("transcriptions", &T::transcriptions),
                            json::optional("error", &T::error));
    }
};

} // namespace nuvlo
