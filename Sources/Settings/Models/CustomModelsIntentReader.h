// Reads the model fields of the pane's create, update and connection-test requests, which travel
// at the top level of the message. A required field missing or of the wrong type makes the
// request unreadable (none); an optional one of the wrong type counts as absent. Numbers of any
// form give their integer part.
#pragma once

#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "Models/ConnectionTestRequest.h"
#include "Models/CustomModelCreateRequest.h"
#include "Models/CustomModelUpdateRequest.h"

namespace nuvlo {

struct CustomModelsIntentReader {
    // A non-empty "modelId"; the key name is "custom_<id>" only when the model needs a key.
    static std::optional<CustomModelCreateRequest> createRequest(const boost::json::object& body);
    // No file size; the same key name rule for `modelId`.
    static std::optional<CustomModelUpdateRequest> updateRequest(const std::string& modelId, const boost::json::object& body);
    // Needs a key exactly when a non-empty "apiKey" is given.
    static std::optional<ConnectionTestRequest> connectionTestRequest(const boost::json::object& body);
};

} // namespace nuvlo
