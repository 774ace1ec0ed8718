#include "Models/CustomModelCreateRequest.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

boost::json::value CustomModelCreateRequest::encode(const json::Encoder& out) const
{
    const auto fields = out.encode(config);
    boost::json::object body;
    for (const auto& member : fields.as_object()) {
        // "capabilities" is always written and follows the key's name.
        if (member.key() == "capabilities" && apiKey)
            body["api_key"] = *apiKey;
        body[member.key()] = member.value();
    }
    return body;
}

} // namespace nuvlo
