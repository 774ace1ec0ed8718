// The calendar store in memory: tests set the access the user granted and add events; every
// query and access request is recorded.
#pragma once

#include <mutex>
#include <utility>

#include "Platform/Calendar.h"

namespace nuvlo::platform::headless {

class HeadlessCalendarStore final : public CalendarStore {
public:
    using Window = std::pair<runtime::WallTime, runtime::WallTime>;

    CalendarAuthorization authorizationStatus() const override;
    std::vector<CalendarEventItem> events(runtime::WallTime from, runtime::WallTime to) const override;
    bool requestFullAccessToEvents() override;

    void setAuthorization(CalendarAuthorization authorization);
    void addEvent(CalendarEventItem event);
    std::vector<Window> queries() const;
    // How the user answers the next access requests: granting gives full access; a failing request
    // throws. Requests are refused until a test says otherwise.
    enum class AccessAnswer { grant, refuse, fail };
    void answerAccessRequests(AccessAnswer answer);
    int accessRequests() const;

private:
    mutable std::mutex mutex_;
    CalendarAuthorization authorization_ = CalendarAuthorization::notDetermined;
    std::vector<CalendarEventItem> events_;
    mutable std::vector<Window> queries_;
    AccessAnswer accessAnswer_ = AccessAnswer::refuse;
    int accessRequests_ = 0;
};

} // namespace nuvlo::platform::headless
