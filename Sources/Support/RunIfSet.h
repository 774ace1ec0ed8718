// Runs a callback that its owner may have left unset.
#pragma once

#include <functional>

namespace nuvlo {

inline void runIfSet(const std::function<void()>& action)
{
    if (action)
        action();
}

} // namespace nuvlo
