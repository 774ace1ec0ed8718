// Where the setup workflow reads and writes the hot-key bindings: row id → binding.
#pragma once

#include <map>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

class SetupHotkeyStoring {
public:
    using Bindings = std::map<std::string, HotkeyBinding>;

    virtual ~SetupHotkeyStoring() = default;
    virtual boost::asio::awaitable<Bindings> load() = 0;
    // Stores the whole map.
    virtual boost::asio::awaitable<void> save(Bindings bindings) = 0;
};

} // namespace nuvlo
