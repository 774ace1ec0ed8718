// A shared library opened when it is first needed. Libraries that bring many others with them are
// loaded this way, so that a process which never uses them does not pay for their load at its start.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace nuvlo::platform {

class SharedLibrary {
public:
    // `name` is a path or a soname, found as the dynamic linker finds it (the program's RPATH first).
    // When it cannot be opened every function found is null and `require` says why.
    explicit SharedLibrary(const std::string& name);
    // Never closed: its functions may be running on any thread until the process ends.
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // A function of the library or of those it depends on: it converts to the pointer type it
    // initialises, null when the symbol is absent.
    class Symbol {
    public:
        template <typename Function>
            requires std::is_function_v<Function>
        operator Function*() const
        {
            return reinterpret_cast<Function*>(address_);
        }

    private:
        friend class SharedLibrary;
        explicit Symbol(void* address) : address_(address) {}
        void* address_;
    };
    Symbol find(const char* symbol) { return Symbol(address(symbol)); }

    // Throws std::runtime_error("<purpose>: <the loader's text>") when the library or a function
    // looked for in it was not found.
    void require(std::string_view purpose) const;

private:
    void* address(const char* symbol);

    void* handle_ = nullptr;
    std::string error_;
};

// The functions `Functions` finds in its member `library` (declared first), found once per process
// on first use. Throws as `require` does.
template <typename Functions>
const Functions& loadedFunctions(std::string_view purpose)
{
    static const Functions functions;
    functions.library.require(purpose);
    return functions;
}

} // namespace nuvlo::platform
