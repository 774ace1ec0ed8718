// Where in a JSON document a coding failure happened, e.g. "settings.widget_size[1]".
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace nuvlo::json {

class CodingPath {
public:
    using Component = std::variant<std::string, std::size_t>;

    void prependKey(std::string key);
    void prependIndex(std::size_t index);

    const std::vector<Component>& components() const noexcept { return components_; }
    bool empty() const noexcept { return components_.empty(); }

    // Keys joined by ".", indexes as "[i]"; empty for the top-level value.
    std::string toString() const;

private:
    std::vector<Component> components_;
};

} // namespace nuvlo::json
