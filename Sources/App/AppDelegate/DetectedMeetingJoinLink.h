// Whether a detected meeting's join link may be opened for the user: calendar invitations are
// written by others, and a start may open the link with no user action at all.
#pragma once

#include <string_view>

namespace nuvlo {

struct DetectedMeetingJoinLink {
    // An http or https address with a host, or a call application's own link.
    static bool isOpenable(std::string_view url);
};

} // namespace nuvlo
