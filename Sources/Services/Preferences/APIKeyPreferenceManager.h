// The program's one copy of the API-key preference the backend keeps with the account settings:
// loaded once at creation, published, and every change the user makes sent back. The aliases of
// the account's cloud access are held as `useNuvloCloud`. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Auth/APIKeyPreference.h"

namespace nuvlo {

class APIClient;

class APIKeyPreferenceManager : public std::enable_shared_from_this<APIKeyPreferenceManager> {
public:
    // Over the shared client, made (and its first load started) on first use.
    static APIKeyPreferenceManager& shared();
    // A manager whose first load has started.
    static std::shared_ptr<APIKeyPreferenceManager> make(APIClient& client);

    runtime::Observable<APIKeyPreference> preference{APIKeyPreference::useLocalModels};
    // True once the first load has ended, whatever its outcome.
    runtime::Observable<bool> isLoaded{false};

    // Never fails. An answer does not replace a preference set after the load began.
    boost::asio::awaitable<void> loadPreference();
    // Published at once; sent to the backend in a task of its own.
    void setPreference(APIKeyPreference preference);

private:
    explicit APIKeyPreferenceManager(APIClient& client);
    boost::asio::awaitable<void> syncPreferenceToBackend();

    APIClient& client_;
    // Counts the sets, so a load can tell whether one came after it began.
    std::uint64_t sets_ = 0;
    runtime::TaskScope tasks_{"APIKeyPreferenceManager"};
};

} // namespace nuvlo
