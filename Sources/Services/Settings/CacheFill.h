// The one way a settings cache is filled: the held record, or one blocking read of the resource,
// or, when that read or its decoding fails, the fallback record.
#pragma once

#include <exception>
#include <optional>
#include <string>

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/LockedCache.h"

namespace nuvlo {

template <class Record>
struct CacheLookup {
    Record record;
    // False for a hit: nothing was read and no after-fill step is due.
    bool filled = false;
    // The read failed and this lookup stored the fallback: that write.
    std::optional<CacheWrite> fallbackWrite{};
};

// `Envelope` carries the record under `settings`. A failed read stores the fallback only while
// the cache is still empty: a record another writer stored meanwhile is kept and returned.
template <class Envelope, class Record>
CacheLookup<Record> cachedOrFilled(APIClient& client, LockedCache<Record>& cache, const std::string& path,
                                   Record fallback)
{
    if (auto held = cache.get())
        return {std::move(*held), false};
    try {
        Record read = json::decodeJSON<Envelope>(client.getSync(path)).settings;
        cache.replace(read);
        return {std::move(read), true};
    } catch (const std::exception&) {
        // Not reported: the caller gets a complete record either way.
    }
    auto stored = cache.storeIfEmpty(std::move(fallback));
    return {std::move(stored.record), true, stored.write};
}

} // namespace nuvlo
