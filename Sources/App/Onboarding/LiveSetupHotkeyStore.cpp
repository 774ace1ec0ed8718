#include "App/Onboarding/LiveSetupHotkeyStore.h"

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Services/Hotkeys/ServerHotkeySettings.h"

namespace nuvlo {

namespace {
constexpr const char* setupHotkeysPath = "/settings/hotkeys";
}

boost::asio::awaitable<SetupHotkeyStoring::Bindings> LiveSetupHotkeyStore::load()
{
    const auto body = co_await client_.get(setupHotkeysPath, false);
    co_return json::decodeJSON<HotkeySettingsResponse>(body).settings;
}

boost::asio::awaitable<void> LiveSetupHotkeyStore::save(Bindings bindings)
{
    // Row ids are keys as the backend names them; only the bindings' own fields are snake case.
    auto body = json::encodeJSON(bindings);
    [[maybe_unused]] const auto answer = co_await client_.put(setupHotkeysPath, std::move(body));
    // Saved is in force, even when the table cannot be read back.
    std::optional<HotkeyService::Rows> saved = std::move(bindings);
    co_await hotkeys_.refreshHotkeys(std::move(saved));
}

} // namespace nuvlo
