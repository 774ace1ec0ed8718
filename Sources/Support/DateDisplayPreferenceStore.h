// The user's choice of how backend timestamps are shown, held in memory for the whole process.
// The backend's general setting "date_display_style" is the lasting copy it is filled from.
#pragma once

#include <array>
#include <string_view>

#include "Platform/JSON/RawTextEnum.h"
#include "Platform/Runtime/Observable.h"

namespace nuvlo {

enum class DateDisplayStyle { relative, absolute };

constexpr std::array<json::RawCase<DateDisplayStyle>, 2> rawCases(DateDisplayStyle)
{
    return {{{DateDisplayStyle::relative, "relative"}, {DateDisplayStyle::absolute, "absolute"}}};
}

class DateDisplayPreferenceStore {
public:
    static DateDisplayPreferenceStore& shared();

    // "absolute" selects absolute; every other text of the backend selects relative.
    static DateDisplayStyle styleFromSetting(std::string_view text);

    const runtime::Observable<DateDisplayStyle>& style() const { return style_; }
    runtime::Observable<DateDisplayStyle>& style() { return style_; }

    // Sets the style on the main thread; called elsewhere, it hops there and returns at once.
    void update(DateDisplayStyle style);

private:
    runtime::Observable<DateDisplayStyle> style_{DateDisplayStyle::relative};
};

} // namespace nuvlo
