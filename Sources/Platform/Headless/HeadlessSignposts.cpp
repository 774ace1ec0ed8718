#include "Platform/Headless/HeadlessSignposts.h"

namespace nuvlo::platform::headless {

bool HeadlessSignposts::isEnabled(const std::string&, const std::string&) const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

void HeadlessSignposts::emit(SignpostEvent event)
{
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

void HeadlessSignposts::setEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

std::vector<SignpostEvent> HeadlessSignposts::events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

} // namespace nuvlo::platform::headless
