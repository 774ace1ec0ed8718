// The one process-wide implementation of an interface that a higher layer installs, so that a
// lower layer can reach it without naming it. Until one is installed, and after it is removed,
// the interface's own answers hold. Main thread only.
#pragma once

#include <memory>

namespace nuvlo {

template <class Interface>
class Installed {
public:
    // Held by the caller for as long as it uses it, so that a removal in between frees nothing.
    static std::shared_ptr<Interface> get() { return slot() ? slot() : fallback(); }
    // None restores the interface's own answers.
    static void install(std::shared_ptr<Interface> implementation) { slot() = std::move(implementation); }

private:
    static std::shared_ptr<Interface>& slot()
    {
        static std::shared_ptr<Interface> installed;
        return installed;
    }
    static const std::shared_ptr<Interface>& fallback()
    {
        static const auto own = std::make_shared<Interface>();
        return own;
    }
};

} // namespace nuvlo
