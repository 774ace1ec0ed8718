#include "Platform/JSON/AnyCodable.h"

#include <cmath>
#include <cstdint>

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {
namespace {

std::any decodeHeld(const Decoder& in)
{
    const boost::json::value& value = in.value();
    if (value.is_null()) {
        return AnyCodable::Null{};
    }
    if (value.is_bool()) {
        return in.boolean();
    }
    if (auto exact = in.integerIfExact()) {
        return *exact;
    }
    if (value.is_number()) {
        // Infinity (only in a value built in code) fits none of the seven kinds.
        if (!std::isfinite(value.to_number<double>())) {
            throw in.dataCorrupted("AnyCodable cannot decode value");
        }
        return in.number();
    }
    if (value.is_string()) {
        return std::string(in.string());
    }
    if (value.is_array()) {
        AnyCodable::List list;
        for (AnyCodable& element : in.array().elements<AnyCodable>()) {
            list.push_back(std::move(element.value));
        }
        return list;
    }
    AnyCodable::Map map;
    for (auto& [key, member] : in.object().members<std::map<std::string, AnyCodable>>()) {
        map.emplace(key, std::move(member.value));
    }
    return map;
}

boost::json::value encodeHeld(const std::any& held, const Encoder& out)
{
    if (std::any_cast<AnyCodable::Null>(&held) != nullptr) {
        return nullptr;
    }
    if (const auto* flag = std::any_cast<bool>(&held)) {
        return out.encode(*flag);
    }
    if (const auto* integer = std::any_cast<std::int64_t>(&held)) {
        return out.encode(*integer);
    }
    if (const auto* number = std::any_cast<double>(&held)) {
        return out.encode(*number);
    }
    if (const auto* text = std::any_cast<std::string>(&held)) {
        return out.encode(*text);
    }
    if (const auto* list = std::any_cast<AnyCodable::List>(&held)) {
        boost::json::array array;
        for (std::size_t index = 0; index < list->size(); ++index) {
            array.push_back(detail::at(index, [&] { return encodeHeld((*list)[index], out); }));
        }
        return array;
    }
    if (const auto* map = std::any_cast<AnyCodable::Map>(&held)) {
        boost::json::object object;
        for (const auto& entry : *map) {
            object[entry.first] = detail::at(entry.first, [&] { return encodeHeld(entry.second, out); });
        }
        return object;
    }
    throw EncodingError("AnyCodable cannot encode value");
}

} // namespace

AnyCodable AnyCodable::decode(const Decoder& in) { return AnyCodable(decodeHeld(in)); }

boost::json::value AnyCodable::encode(const Encoder& out) const { return encodeHeld(value, out); }

} // namespace nuvlo::json
