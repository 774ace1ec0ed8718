#include "App/AppDelegate/DetectedMeetingJoinLink.h"

#include <string>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/url/parse.hpp>

#include "Services/MeetingDetection/EventKitCalendarProvider.h"
#include "Support/LinkPolicy.h"

namespace nuvlo {

bool DetectedMeetingJoinLink::isOpenable(std::string_view url)
{
    const auto parsed = boost::urls::parse_uri(url);
    if (!parsed)
        return false;
    const auto scheme = boost::algorithm::to_lower_copy(std::string(parsed->scheme()));
    if (scheme == "http" || scheme == "https")
        return LinkPolicy::allows(LinkPolicy::Rule::web, url);
    // The scheme alone: a web-meeting host under any other scheme ("javascript://<host>/…") is no call link.
    return EventKitCalendarProvider::isMeetingURL(scheme + ":");
}

} // namespace nuvlo
