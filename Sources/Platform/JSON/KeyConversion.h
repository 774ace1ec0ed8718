// Key strategies for records whose fields carry camelCase names while the backend speaks snake_case.
// They apply to record field keys only; the keys of maps are never converted.
// Letters are classified as ASCII; other bytes are kept as they are (record keys are ASCII identifiers).
#pragma once

#include <string>
#include <string_view>

namespace nuvlo::json {

enum class KeyEncodingStrategy { useDefaultKeys, convertToSnakeCase };
enum class KeyDecodingStrategy { useDefaultKeys, convertFromSnakeCase };

// "myURLProperty" -> "my_url_property"; keys without an upper-case letter are unchanged.
std::string convertToSnakeCase(std::string_view key);

// "base_url" and "BASE_URL" -> "baseUrl"; leading and trailing underscores stay.
std::string convertFromSnakeCase(std::string_view key);

} // namespace nuvlo::json
