// One cached settings record, read and replaced atomically from any thread: no reader ever sees
// half of an old and half of a new record.
#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace nuvlo {

template <class Record>
class LockedCache {
public:
    std::optional<Record> get() const
    {
        std::lock_guard lock(mutex_);
        return record_;
    }

    void replace(Record record)
    {
        std::lock_guard lock(mutex_);
        record_ = std::move(record);
    }

    // Stores `record` only while the cache is empty, so a fallback never replaces what another
    // writer stored meanwhile; returns what the cache holds afterwards.
    Record storeIfEmpty(Record record)
    {
        std::lock_guard lock(mutex_);
        if (!record_)
            record_ = std::move(record);
        return *record_;
    }

    // Replaces the held record only while it is still `expected`, so a late answer never replaces
    // what another writer stored meanwhile; true when it replaced it.
    bool replaceIf(const Record& expected, Record record)
    {
        std::lock_guard lock(mutex_);
        if (!record_ || !(*record_ == expected))
            return false;
        record_ = std::move(record);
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
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::optional<Record> record_;
};

} // namespace nuvlo
