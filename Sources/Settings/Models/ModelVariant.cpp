#include "Settings/Models/ModelVariant.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

ModelVariant::CapabilityValue ModelVariant::CapabilityValue::decode(const json::Decoder& in)
{
    if (const auto number = in.integerIfExact())
        return {*number};
    if (in.value().is_string())
        return {std::string(in.string())};
    throw json::DecodingError(json::DecodingError::Kind::typeMismatch, "Not a string or int");
}

} // namespace nuvlo
