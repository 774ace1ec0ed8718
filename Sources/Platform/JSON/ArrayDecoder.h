// The elements of a JSON array, for lists and for records carried as fixed arrays ([width, height]).
// Member templates are defined in "Platform/JSON/Coding.h".
#pragma once

#include <cstddef>
#include <vector>

#include <boost/json/array.hpp>

#include "Platform/JSON/Decoder.h"

namespace nuvlo::json {

class ArrayDecoder {
public:
    ArrayDecoder(const boost::json::array& array, KeyDecodingStrategy keys);

    std::size_t size() const noexcept { return array_->size(); }

    // Element `index` decoded as T; past the end throws valueNotFound at "[index]".
    template <class T> T element(std::size_t index) const;
    // Every element decoded as T.
    template <class T> std::vector<T> elements() const;

private:
    const boost::json::array* array_;
    KeyDecodingStrategy keys_;
};

} // namespace nuvlo::json
