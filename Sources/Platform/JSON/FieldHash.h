// The hash of a record with a field list, combined over its listed members in order:
//     template <> struct std::hash<nuvlo::WidgetPosition> : nuvlo::json::FieldHash<nuvlo::WidgetPosition> {};
#pragma once

#include <cstddef>

#include <boost/container_hash/hash.hpp>

#include "Platform/JSON/Fields.h"

namespace nuvlo::json {

template <FieldListRecord T> struct FieldHash {
    std::size_t operator()(const T& record) const noexcept
    {
        std::size_t seed = 0;
        forEachField<T>([&](const auto& field) { boost::hash_combine(seed, record.*field.member); });
        return seed;
    }
};

} // namespace nuvlo::json

namespace nuvlo {

// Members that are themselves records with a field list hash the same way (found by boost::hash).
template <json::FieldListRecord T> std::size_t hash_value(const T& record) noexcept
{
    return json::FieldHash<T>()(record);
}

} // namespace nuvlo
