#include "Platform/Keychain.h"

namespace nuvlo::platform {

KeychainError::KeychainError(std::int32_t status)
    : std::runtime_error("The keychain refused the write (status " + std::to_string(status) + ")")
    , status_(status)
{
}

} // namespace nuvlo::platform
