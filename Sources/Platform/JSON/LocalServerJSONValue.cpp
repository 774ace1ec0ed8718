#include "Platform/JSON/LocalServerJSONValue.h"

#include <cmath>
#include <utility>

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {
namespace {

template <class... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

std::size_t combine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace

std::optional<LocalServerJSONValue> LocalServerJSONValue::fromAny(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::null: return null();
    case boost::json::kind::bool_: return boolean(value.get_bool());
    case boost::json::kind::int64: return integer(value.get_int64());
    case boost::json::kind::uint64: {
        const std::uint64_t number = value.get_uint64();
        return std::in_range<std::int64_t>(number) ? integer(static_cast<std::int64_t>(number))
                                                   : LocalServerJSONValue::number(static_cast<double>(number));
    }
    case boost::json::kind::double_:
        if (!std::isfinite(value.get_double())) {
            return std::nullopt;
        }
        return number(value.get_double());
    case boost::json::kind::string: return string(std::string(value.get_string()));
    case boost::json::kind::array: {
        Array elements;
        elements.reserve(value.get_array().size());
        for (const auto& element : value.get_array()) {
            auto converted = fromAny(element);
            if (!converted) {
                return std::nullopt;
            }
            elements.push_back(std::move(*converted));
        }
        return array(std::move(elements));
    }
    case boost::json::kind::object: {
        Object members;
        for (const auto& member : value.get_object()) {
            auto converted = fromAny(member.value());
            if (!converted) {
                return std::nullopt;
            }
            members.emplace(std::string(member.key()), std::move(*converted));
        }
        return object(std::move(members));
    }
    }
    return std::nullopt;
}

LocalServerJSONValue LocalServerJSONValue::decode(const Decoder& in)
{
    const boost::json::value& value = in.value();
    if (value.is_null()) {
        return null();
    }
    if (value.is_bool()) {
        return boolean(in.boolean());
    }
    if (auto exact = in.integerIfExact()) {
        return integer(*exact);
    }
    // A literal the parser read as infinity is no double: the object attempt fails on it last.
    if (value.is_number() && std::isfinite(value.to_number<double>())) {
        return number(in.number());
    }
    if (value.is_string()) {
        return string(std::string(in.string()));
    }
    if (value.is_array()) {
        return array(in.array().elements<LocalServerJSONValue>());
    }
    return object(in.object().members<Object>());
}

boost::json::value LocalServerJSONValue::encode(const Encoder& out) const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return boost::json::value(nullptr); },
                          [&](const auto& payload) { return out.encode(payload); },
                      },
                      storage_);
}

std::size_t LocalServerJSONValue::hash() const noexcept
{
    std::size_t seed = storage_.index();
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [&](bool flag) { seed = combine(seed, std::hash<bool>{}(flag)); },
                   [&](std::int64_t integer) { seed = combine(seed, std::hash<std::int64_t>{}(integer)); },
                   [&](double number) { seed = combine(seed, std::hash<double>{}(number == 0.0 ? 0.0 : number)); },
                   [&](const std::string& text) { seed = combine(seed, std::hash<std::string>{}(text)); },
                   [&](const Array& elements) {
                       seed = combine(seed, elements.size());
                       for (const auto& element : elements) {
                           seed = combine(seed, element.hash());
                       }
                   },
                   [&](const Object& members) {
                       // A sum does not depend on the order the members come in.
                       std::size_t entries = 0;
                       for (const auto& [key, member] : members) {
                           entries += combine(std::hash<std::string>{}(key), member.hash());
                       }
                       seed = combine(seed, entries);
                   },
               },
               storage_);
    return seed;
}

} // namespace nuvlo::json
