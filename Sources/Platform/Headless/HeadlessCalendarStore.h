// The calendar store in memory: tests set the access the user granted and add events; every
// query is recorded.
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

    void setAuthorization(CalendarAuthorization authorization);
    void addEvent(CalendarEventItem event);
    std::vector<Window> queries() const;

private:
    mutable std::mutex mutex_;
    CalendarAuthorization authorization_ = CalendarAuthorization::notDetermined;
    std::vector<CalendarEventItem> events_;
    mutable std::vector<Window> queries_;
};

} // namespace nuvlo::platform::headless
