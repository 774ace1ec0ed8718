#include "Platform/JSON/LocalServerJSONValue.h"

#include <cmath>
#include <utility>

#include <boost/container_hash/hash.hpp>

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {
namespace {

template <class... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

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
    // Infinity (only in a value built in code) is no double: the object attempt fails on it last.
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
                   [&](const Array& elements) {
                       boost::hash_combine(seed, elements.size());
                       for (const auto& element : elements) {
                           boost::hash_combine(seed, element.hash());
                       }
                   },
                   // Members come in key order whatever order they were added in.
                   [&](const Object& members) {
                       for (const auto& [key, member] : members) {
                           boost::hash_combine(seed, key);
                           boost::hash_combine(seed, member.hash());
                       }
                   },
                   // boost::hash makes -0.0 hash as 0.0.
                   [&](const auto& scalar) { boost::hash_combine(seed, scalar); },
               },
               storage_);
    return seed;
}

} // namespace nuvlo::json
