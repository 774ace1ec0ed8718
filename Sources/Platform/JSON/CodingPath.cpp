#include "Platform/JSON/CodingPath.h"

namespace nuvlo::json {

void CodingPath::prependKey(std::string key) { components_.insert(components_.begin(), std::move(key)); }

void CodingPath::prependIndex(std::size_t index) { components_.insert(components_.begin(), index); }

std::string CodingPath::toString() const
{
    std::string text;
    for (const Component& component : components_) {
        if (const auto* key = std::get_if<std::string>(&component)) {
            if (!text.empty()) {
                text += '.';
            }
            text += *key;
        } else {
            text += '[' + std::to_string(std::get<std::size_t>(component)) + ']';
        }
    }
    return text;
}

} // namespace nuvlo::json
