// The two changes the setup assistant makes to the global hot keys: one requested combination
// (checked, clash-tested and, unless only checked, stored), and every clashing row moved to a free
// alternative. Each call loads the bindings afresh and saves the whole map. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Onboarding/SetupHotkeyApplyOutcome.h"
#include "App/Onboarding/SetupHotkeyResolveOutcome.h"
#include "App/Onboarding/SetupHotkeyStoring.h"
#include "Services/Hotkeys/HotkeyRowCatalog.h"
#include "Settings/HotkeyManagement/HotkeySettingsBindingPayload.h"
#include "Settings/HotkeyManagement/HotkeySystemState.h"

namespace nuvlo {

class SetupHotkeyWorkflow {
public:
    using SystemStateReader = std::function<HotkeySystemState()>;

    // The system state read afresh for each call, by default from the Mac's preferences.
    SetupHotkeyWorkflow(std::shared_ptr<SetupHotkeyStoring> store, std::vector<HotkeyRowDefinition> rows,
                        SystemStateReader readSystemState = {});

    // Fails with SetupHotkeyError::notLoaded for an empty map; a load failure passes on.
    boost::asio::awaitable<SetupHotkeyStoring::Bindings> currentBindings();
    // Stored enabled, with the row's description. With `checkOnly` nothing is stored.
    boost::asio::awaitable<SetupHotkeyApplyOutcome> apply(std::string id, HotkeySettingsBindingPayload requested,
                                                          bool acknowledgeConflict, bool checkOnly);
    boost::asio::awaitable<SetupHotkeyResolveOutcome> resolveConflicts(std::set<std::string> excluding);

    const SystemStateReader& readSystemState() const { return readSystemState_; }

private:
    bool isRow(const std::string& id) const;

    std::shared_ptr<SetupHotkeyStoring> store_;
    std::vector<HotkeyRowDefinition> rows_;
    SystemStateReader readSystemState_;
};

} // namespace nuvlo
