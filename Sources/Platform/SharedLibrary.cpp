#include "Platform/SharedLibrary.h"

#include <dlfcn.h>

#include <stdexcept>

namespace nuvlo::platform {

SharedLibrary::SharedLibrary(const std::string& name)
    : handle_(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!handle_)
        error_ = dlerror();
}

void* SharedLibrary::address(const char* symbol)
{
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, symbol);
    // The first failure is kept: it names what is missing.
    if (!found && error_.empty()) {
        const char* error = dlerror();
        error_ = error ? error : std::string(symbol) + ": no address";
    }
    return found;
}

void SharedLibrary::require(std::string_view purpose) const
{
    if (!error_.empty())
        throw std::runtime_error(std::string(purpose) + ": " + error_);
}

} // namespace nuvlo::platform
