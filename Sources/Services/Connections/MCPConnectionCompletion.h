// The notice that a browser sign-in of a tool connection has ended, posted by the application's URL
// callbacks with the callback's values ("status", "state", "message", "connection_id") as its user
// info, and observed by the connections pane's model.
#pragma once

#include <string_view>

namespace nuvlo {

inline constexpr std::string_view mcpConnectionCompletedNotification = "NuvloMCPConnectionCompleted";

} // namespace nuvlo
