#include "Platform/Headless/HeadlessCalendarStore.h"

#include <stdexcept>

namespace nuvlo::platform::headless {

CalendarAuthorization HeadlessCalendarStore::authorizationStatus() const
{
    std::lock_guard lock(mutex_);
    return authorization_;
}

std::vector<CalendarEventItem> HeadlessCalendarStore::events(runtime::WallTime from, runtime::WallTime to) const
{
    std::lock_guard lock(mutex_);
    queries_.emplace_back(from, to);
    std::vector<CalendarEventItem> found;
    if (authorization_ != CalendarAuthorization::fullAccess)
        return found;
    // Like a store's predicate: the event touches the window; an open end counts as its start.
    for (const auto& event : events_) {
        const auto start = event.start.value_or(from);
        const auto end = event.end.value_or(start);
        if (start <= to && end >= from)
            found.push_back(event);
    }
    return found;
}

void HeadlessCalendarStore::setAuthorization(CalendarAuthorization authorization)
{
    std::lock_guard lock(mutex_);
    authorization_ = authorization;
}

void HeadlessCalendarStore::addEvent(CalendarEventItem event)
{
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

std::vector<HeadlessCalendarStore::Window> HeadlessCalendarStore::queries() const
{
    std::lock_guard lock(mutex_);
    return queries_;
}

bool HeadlessCalendarStore::requestFullAccessToEvents()
{
    std::lock_guard lock(mutex_);
    ++accessRequests_;
    switch (accessAnswer_) {
    case AccessAnswer::grant:
        authorization_ = CalendarAuthorization::fullAccess;
        return true;
    case AccessAnswer::refuse:
        authorization_ = CalendarAuthorization::denied;
        return false;
    case AccessAnswer::fail:
        break;
    }
    throw std::runtime_error("The calendar access request failed.");
}

void HeadlessCalendarStore::answerAccessRequests(AccessAnswer answer)
{
    std::lock_guard lock(mutex_);
    accessAnswer_ = answer;
}

int HeadlessCalendarStore::accessRequests() const
{
    std::lock_guard lock(mutex_);
    return accessRequests_;
}

} // namespace nuvlo::platform::headless
