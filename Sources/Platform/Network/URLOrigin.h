// Whether two URLs name the same origin, as a browser compares them: scheme and host without
// case, and the port (the scheme's own when none is written). Credentials go only to the origin
// they were meant for.
#pragma once

#include <string_view>

#include <boost/url/url_view.hpp>

namespace nuvlo::net {

bool sameOrigin(const boost::urls::url_view& a, const boost::urls::url_view& b);
// False when either text is no absolute URL.
bool sameOrigin(std::string_view a, std::string_view b);

} // namespace nuvlo::net
