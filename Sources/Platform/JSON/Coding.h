// The record-coding layer. Records declare their fields once ("Platform/JSON/Fields.h"); a record whose
// wire form is irregular writes its coding by hand with these helpers:
//
//     UserProfile UserProfile::decode(const json::Decoder& in)
//     {
//         auto object = in.object();
//         return {.id = object.required<std::string>("id"),
//                 .defaultTone = object.optional<ToneType>("default_tone")};
//     }
//     boost::json::value UserProfile::encode(const json::Encoder& out) const
//     {
//         return out.object().field("id", id).field("default_tone", defaultTone).finish();
//     }
//
// Failures throw DecodingError / EncodingError carrying the key path ("settings.widget_size[1]").
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Platform/JSON/ArrayDecoder.h"
#include "Platform/JSON/ArrayEncoder.h"
#include "Platform/JSON/Decoder.h"
#include "Platform/JSON/DecodingError.h"
#include "Platform/JSON/Encoder.h"
#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/Fields.h"
#include "Platform/JSON/ISO8601.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/JSON/KeyConversion.h"
#include "Platform/JSON/ObjectDecoder.h"
#include "Platform/JSON/ObjectEncoder.h"
#include "Platform/JSON/RawTextEnum.h"

namespace nuvlo::json {

template <class T>
concept DecodableRecord = requires(const Decoder& in) {
    { T::decode(in) } -> std::same_as<T>;
};

template <class T>
concept EncodableRecord = requires(const T& record, const Encoder& out) {
    { record.encode(out) } -> std::same_as<boost::json::value>;
};

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

// std::map or std::unordered_map keyed by std::string.
template <class T>
concept StringMap = requires {
    typename T::key_type;
    typename T::mapped_type;
} && std::same_as<typename T::key_type, std::string>;

template <class T> inline constexpr bool unsupported = false;

// Runs `body`, prefixing the path of a coding failure with `component` (a key or an index).
template <class Component, class Body> decltype(auto) at(Component&& component, Body&& body)
{
    try {
        return body();
    } catch (CodingError& error) {
        if constexpr (std::is_integral_v<std::remove_cvref_t<Component>>) {
            error.prependIndex(component);
        } else {
            error.prependKey(std::string(component));
        }
        throw;
    }
}

// Throws EncodingError for NaN and the infinities, which JSON cannot hold.
void requireFinite(double number);
[[noreturn]] void throwUnknownRawText(std::string_view text);
// The nearest float to `number`; dataCorrupted beyond the largest float, which would become infinity.
float narrowToFloat(double number);

} // namespace detail

// Reads every listed field of `record` from `object`: the regular part of a record, also for hand-written coding.
template <FieldListRecord T> void decodeFields(const ObjectDecoder& object, T& record)
{
    forEachField<T>([&]<class Field>(const Field& field) {
        auto& member = record.*field.member;
        using Member = std::remove_cvref_t<decltype(member)>;
        if constexpr (Field::rule == FieldRule::optional) {
            member = object.template optional<typename Member::value_type>(field.key);
        } else if constexpr (Field::rule == FieldRule::defaulted) {
            std::optional<Member> value = object.template optional<Member>(field.key);
            if (value) {
                member = std::move(*value);
            } else if constexpr (!std::same_as<std::remove_cvref_t<decltype(field.fallback)>, MemberInitializer>) {
                member = Member(field.fallback);
            }
        } else {
            member = object.template required<Member>(field.key);
        }
    });
}

// Writes every listed field of `record` into `object`, in list order; an absent optional is left out.
template <FieldListRecord T> void encodeFields(ObjectEncoder& object, const T& record)
{
    forEachField<T>([&](const auto& field) { object.field(field.key, record.*field.member); });
}

template <class T> T Decoder::decode() const
{
    if constexpr (std::same_as<T, bool>) {
        return boolean();
    } else if constexpr (std::integral<T>) {
        if (const auto whole = integerValue<T>(value())) {
            return *whole;
        }
        if (!value().is_number()) {
            throw typeMismatch("an integer");
        }
        throw integerOutOfRange(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    } else if constexpr (std::same_as<T, double>) {
        return number();
    } else if constexpr (std::same_as<T, float>) {
        return detail::narrowToFloat(number());
    } else if constexpr (std::same_as<T, std::string>) {
        return std::string(string());
    } else if constexpr (std::same_as<T, Date>) {
        return customISO8601(*this);
    } else if constexpr (std::same_as<T, boost::json::value>) {
        return value();
    } else if constexpr (RawTextEnum<T>) {
        const std::string_view text = string();
        if (auto result = fromRawText<T>(text)) {
            return *result;
        }
        detail::throwUnknownRawText(text);
    } else if constexpr (detail::IsVector<T>::value) {
        return array().template elements<typename T::value_type>();
    } else if constexpr (detail::StringMap<T>) {
        return object().template members<T>();
    } else if constexpr (DecodableRecord<T>) {
        return T::decode(*this);
    } else if constexpr (FieldListRecord<T>) {
        T record{};
        decodeFields(object(), record);
        return record;
    } else {
        static_assert(detail::unsupported<T>, "this type has no JSON decoding");
    }
}

template <class T> T ObjectDecoder::decodeMember(std::string_view key, const boost::json::value& member) const
{
    return detail::at(key, [&] { return Decoder(member, keys_).template decode<T>(); });
}

template <class T> T ObjectDecoder::required(std::string_view key) const
{
    const boost::json::value* member = find(key);
    if (member == nullptr) {
        DecodingError error(DecodingError::Kind::keyNotFound, "No value associated with this key.");
        error.prependKey(std::string(key));
        throw error;
    }
    if (member->is_null()) {
        DecodingError error(DecodingError::Kind::valueNotFound, "Expected a value but found null instead.");
        error.prependKey(std::string(key));
        throw error;
    }
    return decodeMember<T>(key, *member);
}

template <class T> std::optional<T> ObjectDecoder::optional(std::string_view key) const
{
    const boost::json::value* member = find(key);
    if (member == nullptr || member->is_null()) {
        return std::nullopt;
    }
    return decodeMember<T>(key, *member);
}

template <class T> T ObjectDecoder::valueOr(std::string_view key, T fallback) const
{
    std::optional<T> value = optional<T>(key);
    return value ? std::move(*value) : std::move(fallback);
}

template <class Map> Map ObjectDecoder::members() const
{
    Map result;
    for (const auto& member : *object_) {
        const std::string_view key = member.key();
        result.emplace(std::string(key), decodeMember<typename Map::mapped_type>(key, member.value()));
    }
    return result;
}

template <class T> T ArrayDecoder::element(std::size_t index) const
{
    if (index >= array_->size()) {
        DecodingError error(DecodingError::Kind::valueNotFound, "The array has no element at this index.");
        error.prependIndex(index);
        throw error;
    }
    return detail::at(index, [&] { return Decoder((*array_)[index], keys_).template decode<T>(); });
}

template <class T> std::vector<T> ArrayDecoder::elements() const
{
    std::vector<T> result;
    result.reserve(array_->size());
    for (std::size_t index = 0; index < array_->size(); ++index) {
        result.push_back(element<T>(index));
    }
    return result;
}

template <class T> boost::json::value Encoder::encode(const T& value) const
{
    if constexpr (std::same_as<T, bool>) {
        return boost::json::value(value);
    } else if constexpr (std::integral<T>) {
        return boost::json::value(value);
    } else if constexpr (std::floating_point<T>) {
        detail::requireFinite(static_cast<double>(value));
        return boost::json::value(static_cast<double>(value));
    } else if constexpr (std::convertible_to<const T&, std::string_view>) {
        return boost::json::value(std::string_view(value));
    } else if constexpr (std::same_as<T, Date>) {
        return boost::json::value(formatISO8601Date(value));
    } else if constexpr (std::same_as<T, boost::json::value>) {
        return value;
    } else if constexpr (RawTextEnum<T>) {
        return boost::json::value(rawText(value));
    } else if constexpr (detail::IsVector<T>::value) {
        ArrayEncoder out(*this);
        for (const auto& element : value) {
            out.append(element);
        }
        return out.finish();
    } else if constexpr (detail::StringMap<T>) {
        boost::json::object object;
        for (const auto& entry : value) {
            object[entry.first] = detail::at(entry.first, [&] { return encode(entry.second); });
        }
        return object;
    } else if constexpr (EncodableRecord<T>) {
        return value.encode(*this);
    } else if constexpr (FieldListRecord<T>) {
        ObjectEncoder out(*this);
        encodeFields(out, value);
        return out.finish();
    } else {
        static_assert(detail::unsupported<T>, "this type has no JSON encoding");
    }
}

template <class T> ObjectEncoder& ObjectEncoder::field(std::string_view key, const T& value)
{
    if constexpr (detail::IsOptional<T>::value) {
        if (value) {
            field(key, *value);
        }
    } else {
        const bool convert = encoder_.keyStrategy() == KeyEncodingStrategy::convertToSnakeCase;
        const std::string converted = convert ? convertToSnakeCase(key) : std::string();
        const std::string_view name = convert ? std::string_view(converted) : key;
        boost::json::value encoded = detail::at(name, [&] { return encoder_.encode(value); });
        object_.insert_or_assign(name, std::move(encoded));
    }
    return *this;
}

template <class T> ArrayEncoder& ArrayEncoder::append(const T& value)
{
    array_.push_back(detail::at(array_.size(), [&] { return encoder_.encode(value); }));
    return *this;
}

// Decodes a whole value as T.
template <class T> T decode(const boost::json::value& value, KeyDecodingStrategy keys = KeyDecodingStrategy::useDefaultKeys)
{
    return Decoder(value, keys).decode<T>();
}

// Parses `text` and decodes it as T; malformed text is a DecodingError too.
template <class T> T decodeJSON(std::string_view text, KeyDecodingStrategy keys = KeyDecodingStrategy::useDefaultKeys)
{
    return decode<T>(parse(text), keys);
}

template <class T> boost::json::value encode(const T& value, KeyEncodingStrategy keys = KeyEncodingStrategy::useDefaultKeys)
{
    return Encoder(keys).encode(value);
}

// Encodes `value` as compact JSON text.
template <class T> std::string encodeJSON(const T& value, KeyEncodingStrategy keys = KeyEncodingStrategy::useDefaultKeys)
{
    return write(encode(value, keys));
}

} // namespace nuvlo::json
