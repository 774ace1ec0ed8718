// The global hot keys, as far as the launch reaches them: whether they are on, turning them on,
// and their first configuration once the backend answers.
#pragma once

#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Observable.h"

namespace nuvlo {

class HotkeyService {
public:
    // Posted, with no user information, whenever hot keys are switched or configured.
    static constexpr std::string_view stateChangedNotification = "HotkeyStateChanged";

    static HotkeyService& shared();

    runtime::Observable<bool> isEnabled{false};
    // Set while a launch task waits for the backend to configure the hot keys, so that a second
    // one does not configure them again meanwhile.
    bool isAwaitingBackendToConfigureHotkeys = false;

    // Flips `isEnabled` and posts the state change.
    void toggleHotkeys();
    // The first configuration: loads the bindings and registers the hot keys; does not fail.
    boost::asio::awaitable<void> configureInitialHotkeys();
};

} // namespace nuvlo
