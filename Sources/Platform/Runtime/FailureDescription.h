// The text of a stored failure, for log lines and failure reports.
#pragma once

#include <exception>
#include <string>

namespace nuvlo::runtime {

// The failure's what() text; `fallback` when it is not a std::exception.
std::string describeFailure(const std::exception_ptr& failure, const char* fallback);

} // namespace nuvlo::runtime
