// A published value: subscribers get the current value at once and every change after it. One
// sequence: changing or subscribing off the thread that first did either fails at once.
#pragma once

#include <cstdint>
#include <utility>

#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/SequenceCheck.h"

namespace nuvlo::runtime {

template <typename T>
class Observable {
public:
    Observable() = default;
    explicit Observable(T initial)
        : value_(std::move(initial))
    {
    }

    const T& get() const { return value_; }

    // Publishes only real changes when T has equality, so observers are not woken for nothing.
    void set(T value)
    {
        sequence_.verify("Observable");
        if constexpr (requires(const T& a, const T& b) { a == b; }) {
            if (value == value_)
                return;
        }
        value_ = std::move(value);
        publish();
    }

    // Changes the value in place, for a large value of which little changes: `change` returns
    // whether it changed anything, and only then is the value published.
    template <typename Change>
    void update(Change&& change)
    {
        sequence_.verify("Observable");
        if (change(value_))
            publish();
    }

    // Publishes also when the value is unchanged, for observers that count every assignment.
    void setAndPublish(T value)
    {
        sequence_.verify("Observable");
        value_ = std::move(value);
        publish();
    }

    // Counts what was published, so that a value made from this one can tell it is still current.
    std::uint64_t version() const { return version_; }

    [[nodiscard]] Subscription subscribe(typename EventSubject<T>::Handler handler)
    {
        sequence_.verify("Observable");
        handler(value_);
        return changes_.subscribe(std::move(handler));
    }

    // Changes only, without the current value.
    [[nodiscard]] Subscription subscribeToChanges(typename EventSubject<T>::Handler handler)
    {
        sequence_.verify("Observable");
        return changes_.subscribe(std::move(handler));
    }

private:
    void publish()
    {
        ++version_;
        changes_.send(value_);
    }

    T value_{};
    std::uint64_t version_ = 0;
    EventSubject<T> changes_;
    SequenceCheck sequence_;
};

} // namespace nuvlo::runtime
