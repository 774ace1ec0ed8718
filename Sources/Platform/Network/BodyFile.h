// A request body read from a file, whole, before anything is sent, so a read failure never sends
// a cut body. Blocking: runs on the background pool.
#pragma once

#include <string>

namespace nuvlo::net {

// Throws NetworkError(bodyUnreadable) naming the path and the system's reason.
std::string readWholeBodyFile(const std::string& path);

} // namespace nuvlo::net
