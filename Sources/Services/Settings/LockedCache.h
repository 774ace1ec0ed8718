// One cached settings record, read and replaced atomically from any thread: no reader ever sees
// half of an old and half of a new record. The cache counts its writes, so a writer can tell
// whether anyone else wrote it since.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace nuvlo {

// Which write a cache holds: every store counts one, so equal marks mean nothing wrote the cache
// in between, whatever was written.
using CacheWrite = std::uint64_t;

template <class Record>
class LockedCache {
public:
    // What a store-if-empty leaves: the held record, and this call's write when it stored.
    struct Stored {
        Record record;
        std::optional<CacheWrite> write;
    };

    std::optional<Record> get() const
    {
        std::lock_guard lock(mutex_);
        return record_;
    }

    CacheWrite lastWrite() const
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }

    void replace(Record record)
    {
        std::lock_guard lock(mutex_);
        store(std::move(record));
    }

    // Stores `record` only while the cache is empty, so a fallback never replaces what another
    // writer stored meanwhile.
    Stored storeIfEmpty(Record record)
    {
        std::lock_guard lock(mutex_);
        if (record_)
            return {*record_, std::nullopt};
        store(std::move(record));
        return {*record_, writes_};
    }

    // Replaces the held record only while `write` is still the last one, so a late answer never
    // replaces what another writer stored meanwhile, even a record equal to the one it replaced;
    // true when it replaced it.
    bool replaceIfLastWrite(CacheWrite write, Record record)
    {
        std::lock_guard lock(mutex_);
        if (writes_ != write)
            return false;
        store(std::move(record));
        return true;
    }

    // Changes the held record in place; an empty cache stays empty. True when there was one.
    template <class Change>
    bool modify(Change&& change)
    {
        std::lock_guard lock(mutex_);
        if (!record_)
            return false;
        std::forward<Change>(change)(*record_);
        ++writes_;
        return true;
    }

private:
    void store(Record record)
    {
        record_ = std::move(record);
        ++writes_;
    }

    mutable std::mutex mutex_;
    std::optional<Record> record_;
    CacheWrite writes_ = 0;
};

} // namespace nuvlo
