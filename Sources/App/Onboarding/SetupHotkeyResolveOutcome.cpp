#include "App/Onboarding/SetupHotkeyResolveOutcome.h"

#include <boost/json/array.hpp>

#include "App/Onboarding/SetupHotkeyPayload.h"

namespace nuvlo {

boost::json::object SetupHotkeyResolveOutcome::payload() const
{
    boost::json::array changed;
    for (const auto& change : changes)
        changed.emplace_back(boost::json::object{{"id", change.id},
                                                 {"title", change.title},
                                                 {"from", SetupHotkeyPayload::binding(change.from)},
                                                 {"to", SetupHotkeyPayload::binding(change.to)},
                                                 {"reason", change.reason}});
    boost::json::array left;
    for (const auto& row : unresolved)
        left.emplace_back(boost::json::object{{"id", row.id}, {"title", row.title}, {"message", row.message}});
    return {{"changes", std::move(changed)}, {"unresolved", std::move(left)}};
}

} // namespace nuvlo
