#include "Models/APIKeyValidationResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

APIKeyValidationResponse::JSONValue APIKeyValidationResponse::JSONValue::decode(const json::Decoder& in)
{
    const auto& value = in.value();
    if (value.is_string())
        return {std::string(value.get_string())};
    if (value.is_bool())
        return {value.get_bool()};
    if (const auto integer = in.integerIfExact())
        return {*integer};
    if (value.is_number())
        return {in.number()};
    if (value.is_null())
        return {std::monostate{}};
    throw in.dataCorrupted("Cannot decode JSON value");
}

bool APIKeyValidationResponse::isAPIValidated() const
{
    if (!details)
        return false;
    const auto found = details->find("api_validated");
    if (found == details->end())
        return false;
    const auto* flag = std::get_if<bool>(&found->second.value);
    return flag && *flag;
}

} // namespace nuvlo
