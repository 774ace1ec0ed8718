// The connections page's requests as data: each type with its fields, key and kind, in the order
// its callback takes them. One reader per kind decides whether a body's field is well formed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/json/object.hpp>

#include "Settings/Connections/ConnectionsSettingsRequestCallbacks.h"

namespace nuvlo {

// In the order of ConnectionsFieldValue's alternatives.
enum class ConnectionsFieldKind { string, optionalString, integer, boolean, stringList };

using ConnectionsFieldValue =
    std::variant<std::string, std::optional<std::string>, std::int64_t, bool, std::vector<std::string>>;

struct ConnectionsRequestField {
    std::string_view key;
    ConnectionsFieldKind kind;
};

struct ConnectionsRequest {
    std::string_view type;
    std::vector<ConnectionsRequestField> fields;
    // Hands the values, one per field, to the request's callback when it is set.
    std::function<void(const ConnectionsSettingsRequestCallbacks&, std::vector<ConnectionsFieldValue>)> deliver;
};

struct ConnectionsRequestTable {
    // The request of `type`; none for a type outside the table.
    static const ConnectionsRequest* find(std::string_view type);
    // Every field's value, or none when any field is missing or of another kind. An optional
    // string that is absent, null or no string reads as absent; an integer drops its fraction.
    static std::optional<std::vector<ConnectionsFieldValue>> read(const ConnectionsRequest& request,
                                                                  const boost::json::object& body);
    static std::optional<ConnectionsFieldValue> readField(const boost::json::object& body, ConnectionsRequestField field);
    static const std::vector<ConnectionsRequest>& requests();
};

} // namespace nuvlo
