// Why a native command was refused, in the words reported to the backend.
#pragma once

#include <string>

namespace nuvlo {

struct NativeCommandFailure {
    std::string message;
    bool operator==(const NativeCommandFailure&) const = default;
};

} // namespace nuvlo
