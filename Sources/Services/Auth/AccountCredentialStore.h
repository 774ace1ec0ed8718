// The account's credentials, read once and then answered from memory.
#pragma once

#include <functional>
#include <optional>

#include "Services/Auth/StoredAccountCredentials.h"

namespace nuvlo {

class AccountCredentialStore {
public:
    // Reads the stored credentials; none when the user is not signed in.
    using Reader = std::function<std::optional<StoredAccountCredentials>()>;

    explicit AccountCredentialStore(Reader read = {});

    // The stored credentials, read on first use; none when the user is not signed in.
    std::optional<StoredAccountCredentials> load();
    void save(StoredAccountCredentials credentials);
    void clear();

private:
    Reader read_;
    bool loaded_ = false;
    std::optional<StoredAccountCredentials> cached_;
};

} // namespace nuvlo
