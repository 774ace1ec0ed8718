#include "Platform/JSON/ObjectDecoder.h"

#include <algorithm>

namespace nuvlo::json {

ObjectDecoder::ObjectDecoder(const boost::json::object& object, KeyDecodingStrategy keys) : object_(&object), keys_(keys)
{
    if (keys_ == KeyDecodingStrategy::convertFromSnakeCase) {
        convertedKeys_.reserve(object.size());
        for (const auto& member : object) {
            convertedKeys_.emplace_back(convertFromSnakeCase(member.key()), &member.value());
        }
    }
}

const boost::json::value* ObjectDecoder::find(std::string_view key) const
{
    if (keys_ == KeyDecodingStrategy::useDefaultKeys) {
        return object_->if_contains(key);
    }
    const auto match = std::find_if(convertedKeys_.begin(), convertedKeys_.end(),
                                    [key](const auto& entry) { return entry.first == key; });
    return match == convertedKeys_.end() ? nullptr : match->second;
}

} // namespace nuvlo::json
