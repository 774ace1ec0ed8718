// A range of UTF-16 code units: a location and a length.
#pragma once

#include <algorithm>
#include <cstddef>

namespace nuvlo {

struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool empty() const { return length == 0; }
    // The smallest range that holds both.
    TextRange unionWith(TextRange other) const
    {
        const auto start = std::min(location, other.location);
        return {start, std::max(end(), other.end()) - start};
    }
    bool operator==(const TextRange&) const = default;
};

} // namespace nuvlo
