// Generic password items of the user's login keychain, each one text value under a key.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace nuvlo::platform {

// A write the keychain refused, with its status.
class KeychainError : public std::runtime_error {
public:
    explicit KeychainError(std::int32_t status);
    std::int32_t status() const { return status_; }

private:
    std::int32_t status_;
};

class Keychain {
public:
    virtual ~Keychain() = default;

    // None when there is no item or it cannot be read (access refused).
    virtual std::optional<std::string> read(const std::string& key) = 0;
    // Adds the item or replaces its value; throws KeychainError and then leaves it unchanged.
    virtual void write(const std::string& key, const std::string& value) = 0;
    // True when an item was removed.
    virtual bool remove(const std::string& key) = 0;
    // Whether an item exists, readable or not.
    virtual bool exists(const std::string& key) = 0;
};

} // namespace nuvlo::platform
