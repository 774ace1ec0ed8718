// A keychain write that failed, with the system's status.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace nuvlo {

class MCPTokenStoreError : public std::runtime_error {
public:
    static MCPTokenStoreError keychainWriteFailed(std::int32_t status) { return MCPTokenStoreError(status); }
    std::int32_t status() const { return status_; }

private:
    explicit MCPTokenStoreError(std::int32_t status)
        : std::runtime_error("Failed to save the connection token to the Keychain (status " + std::to_string(status)
                             + ").")
        , status_(status)
    {
    }

    std::int32_t status_;
};

} // namespace nuvlo
