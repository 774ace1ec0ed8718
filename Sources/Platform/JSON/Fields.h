// Records declare their fields once; decoding, encoding, equality and hashing all follow from that list.
// To declare a record, list each member with its key and rule, in the order the object is written:
//
//     struct Reminder {
//         std::string id;
//         std::optional<std::string> note;
//         bool done = false;
//         std::string style = "relative";
//
//         static constexpr auto fields()
//         {
//             return json::fields(json::required("id", &Reminder::id),
//                                 json::optional("note", &Reminder::note),
//                                 json::defaulted("done", &Reminder::done),
//                                 json::defaulted("style", &Reminder::style, "plain"));
//         }
//     };
//     template <> struct std::hash<nuvlo::Reminder> : nuvlo::json::FieldHash<nuvlo::Reminder> {};
//
// Rules: `required`: absent fails with keyNotFound, null with valueNotFound; always written.
// `optional` (a std::optional member): absent or null is nullopt; nullopt is left out, never written as null.
// `defaulted`: absent or null keeps the member's initializer, or takes the default given; always written.
// A wrong type fails under every rule, with the key path of the field.
//
// Such a record needs no decode, encode or operator== of its own: the coding layer ("Platform/JSON/Coding.h")
// decodes and encodes it in list order, and `==` compares the listed members (for records in namespace
// nuvlo). The hash, where a record needs one, comes from "Platform/JSON/FieldHash.h". The record must be
// default-constructible. Hand-write decode/encode (see "CodingFwd.h") only where the wire form is irregular;
// that code can still read and write the regular part with decodeFields and encodeFields.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace nuvlo::json {

enum class FieldRule { required, optional, defaulted };

template <class Record, class Member> struct RequiredField {
    static constexpr FieldRule rule = FieldRule::required;
    std::string_view key;
    Member Record::*member;
};

template <class Record, class Member> struct OptionalField {
    static constexpr FieldRule rule = FieldRule::optional;
    std::string_view key;
    std::optional<Member> Record::*member;
};

// The fallback of a defaulted field that keeps the member's own initializer.
struct MemberInitializer {};

template <class Record, class Member, class Default> struct DefaultedField {
    static constexpr FieldRule rule = FieldRule::defaulted;
    std::string_view key;
    Member Record::*member;
    Default fallback;
};

template <class Record, class Member>
constexpr RequiredField<Record, Member> required(std::string_view key, Member Record::*member)
{
    return {key, member};
}

template <class Record, class Member>
constexpr OptionalField<Record, Member> optional(std::string_view key, std::optional<Member> Record::*member)
{
    return {key, member};
}

template <class Record, class Member>
constexpr DefaultedField<Record, Member, MemberInitializer> defaulted(std::string_view key, Member Record::*member)
{
    return {key, member, {}};
}

template <class Record, class Member, class Default>
constexpr DefaultedField<Record, Member, Default> defaulted(std::string_view key, Member Record::*member,
                                                            Default fallback)
{
    return {key, member, std::move(fallback)};
}

namespace detail {

template <std::size_t Index, class Field> struct FieldSlot {
    Field field;
};

template <std::size_t Index, class Field> constexpr const Field& fieldAt(const FieldSlot<Index, Field>& slot)
{
    return slot.field;
}

template <class Indices, class... Field> struct FieldSlots;

template <std::size_t... Index, class... Field>
struct FieldSlots<std::index_sequence<Index...>, Field...> : FieldSlot<Index, Field>... {
    template <class Visit> constexpr void visit(Visit& visit) const
    {
        (visit(static_cast<const FieldSlot<Index, Field>&>(*this).field), ...);
    }
};

} // namespace detail

// A record's fields in list order. Not a std::tuple: a record lists up to about a hundred fields, and
// the tuple's constructors check each element against every other in each file that includes it.
template <class... Field> struct FieldList : detail::FieldSlots<std::index_sequence_for<Field...>, Field...> {};

template <class... Field> constexpr FieldList<Field...> fields(Field... field)
{
    return {{{std::move(field)}...}};
}

namespace detail {

template <class... Left, class... Right, std::size_t... LeftIndex, std::size_t... RightIndex>
constexpr FieldList<Left..., Right...> join(const FieldList<Left...>& left, const FieldList<Right...>& right,
                                            std::index_sequence<LeftIndex...>, std::index_sequence<RightIndex...>)
{
    return {{{fieldAt<LeftIndex>(left)}..., {fieldAt<RightIndex>(right)}...}};
}

} // namespace detail

// The fields of `left`, then those of `right`: a derived record's list after its base's.
template <class... Left, class... Right>
constexpr FieldList<Left..., Right...> join(const FieldList<Left...>& left, const FieldList<Right...>& right)
{
    return detail::join(left, right, std::index_sequence_for<Left...>(), std::index_sequence_for<Right...>());
}

template <class T>
concept FieldListRecord = requires { T::fields(); };

// Calls `visit(field)` for each field of T's list, in order.
template <FieldListRecord T, class Visit> constexpr void forEachField(Visit&& visit)
{
    T::fields().visit(visit);
}

template <FieldListRecord T> constexpr bool equalFields(const T& left, const T& right)
{
    bool equal = true;
    forEachField<T>([&](const auto& field) { equal = equal && left.*field.member == right.*field.member; });
    return equal;
}

} // namespace nuvlo::json

namespace nuvlo {

// Records of the application live in this namespace, so argument-dependent lookup finds this for them.
template <json::FieldListRecord T> constexpr bool operator==(const T& left, const T& right)
{
    return json::equalFields(left, right);
}

} // namespace nuvlo
