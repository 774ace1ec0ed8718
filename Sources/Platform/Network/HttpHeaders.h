// Header fields of a request or response: names compare without case, order is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuvlo::net {

class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields);

    // Replaces every field of that name with one field.
    void set(std::string_view name, std::string value);
    // Adds a field, keeping others of the same name.
    void add(std::string name, std::string value);
    void remove(std::string_view name);
    void reserve(std::size_t fields) { fields_.reserve(fields); }

    std::optional<std::string> get(std::string_view name) const;
    bool contains(std::string_view name) const { return get(name).has_value(); }

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

private:
    std::vector<Field> fields_;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

} // namespace nuvlo::net
