#include "Platform/Runtime/Subscription.h"

#include <utility>

namespace nuvlo::runtime {

Subscription::Subscription(std::function<void()> cancel)
    : cancel_(std::move(cancel))
{
}

Subscription::~Subscription() { cancel(); }

Subscription::Subscription(Subscription&& other) noexcept
    : cancel_(std::exchange(other.cancel_, {}))
{
}

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        cancel();
        cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
}

void Subscription::cancel()
{
    if (auto cancel = std::exchange(cancel_, {}))
        cancel();
}

} // namespace nuvlo::runtime
