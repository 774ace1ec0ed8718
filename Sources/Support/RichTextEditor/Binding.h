// A two-way binding: how a view reads a value its host owns, and writes it back.
#pragma once

#include <functional>

namespace nuvlo {

template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

} // namespace nuvlo
