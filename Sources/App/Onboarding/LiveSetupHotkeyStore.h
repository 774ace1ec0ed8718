// The backend's hot-key table as the setup workflow's store: read whole, written whole, and once
// written registered again by the hot-key service. Main thread only.
#pragma once

#include "App/Onboarding/SetupHotkeyStoring.h"

namespace nuvlo {

class APIClient;
class HotkeyService;

class LiveSetupHotkeyStore final : public SetupHotkeyStoring {
public:
    LiveSetupHotkeyStore(APIClient& client, HotkeyService& hotkeys) : client_(client), hotkeys_(hotkeys) {}

    boost::asio::awaitable<Bindings> load() override;
    // A refused write leaves the registered hot keys as they were.
    boost::asio::awaitable<void> save(Bindings bindings) override;

private:
    APIClient& client_;
    HotkeyService& hotkeys_;
};

} // namespace nuvlo
