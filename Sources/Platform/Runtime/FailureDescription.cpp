#include "Platform/Runtime/FailureDescription.h"

namespace nuvlo::runtime {

std::string describeFailure(const std::exception_ptr& failure, const char* fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return fallback;
    }
}

} // namespace nuvlo::runtime
