// The keychain in memory only. Tests play the system: items can be made unreadable (access
// refused: they exist but read as none) and writes can fail; a failed write changes nothing.
#pragma once

#include <map>
#include <mutex>

#include "Platform/Keychain.h"

namespace nuvlo::platform::headless {

class HeadlessKeychain final : public Keychain {
public:
    // The status of a refused write.
    static constexpr std::int32_t writeFailedStatus = -25293;

    std::optional<std::string> read(const std::string& key) override;
    void write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    bool exists(const std::string& key) override;

    void setUnreadable(bool unreadable);
    void setWriteFails(bool fails);
    // The stored value whatever the switches say, for tests.
    std::optional<std::string> storedValue(const std::string& key) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> items_;
    bool unreadable_ = false;
    bool writeFails_ = false;
};

} // namespace nuvlo::platform::headless
