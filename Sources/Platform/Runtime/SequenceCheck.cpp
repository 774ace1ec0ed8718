#include "Platform/Runtime/SequenceCheck.h"

#include <stdexcept>
#include <string>

namespace nuvlo::runtime {

void SequenceCheck::fail(const char* type)
{
    throw std::logic_error(std::string(type) + " used off the sequence it was made on");
}

} // namespace nuvlo::runtime
