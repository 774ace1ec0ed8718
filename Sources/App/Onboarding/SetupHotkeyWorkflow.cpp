#include "App/Onboarding/SetupHotkeyWorkflow.h"

#include <algorithm>

#include "App/Onboarding/SetupHotkeyError.h"
#include "App/Onboarding/SetupHotkeyPayload.h"
#include "Settings/HotkeyManagement/HotkeyAlternativeResolver.h"
#include "Settings/HotkeyManagement/HotkeyConflictEvaluator.h"

namespace nuvlo {

namespace {

// Keys and the double press from `source`, enabled, with the description the row had.
HotkeyBinding enabledLike(const HotkeyBinding& source, const HotkeyBinding& stored)
{
    return {source.key, true, source.modifiers, stored.hotkeyDescription, source.isDoublePress, source.doublePressKey};
}

} // namespace

SetupHotkeyWorkflow::SetupHotkeyWorkflow(std::shared_ptr<SetupHotkeyStoring> store, std::vector<HotkeyRowDefinition> rows,
                                         SystemStateReader readSystemState)
    : store_(std::move(store))
    , rows_(std::move(rows))
    , readSystemState_(readSystemState ? std::move(readSystemState) : SystemStateReader(&HotkeyConflictEvaluator::readSystemState))
{
}

bool SetupHotkeyWorkflow::isRow(const std::string& id) const
{
    return std::ranges::any_of(rows_, [&id](const HotkeyRowDefinition& row) { return row.id == id; });
}

boost::asio::awaitable<SetupHotkeyStoring::Bindings> SetupHotkeyWorkflow::currentBindings()
{
    auto bindings = co_await store_->load();
    if (bindings.empty())
        throw SetupHotkeyError(SetupHotkeyError::Kind::notLoaded);
    co_return bindings;
}

boost::asio::awaitable<SetupHotkeyApplyOutcome> SetupHotkeyWorkflow::apply(std::string id, HotkeySettingsBindingPayload requested,
                                                                           bool acknowledgeConflict, bool checkOnly)
{
    if (!isRow(id))
        throw SetupHotkeyError(SetupHotkeyError::Kind::unknownHotkey);
    auto bindings = co_await currentBindings();
    const auto stored = bindings.find(id);
    if (stored == bindings.end())
        throw SetupHotkeyError(SetupHotkeyError::Kind::unknownHotkey);
    const auto proposed = enabledLike(requested.binding({}), stored->second);
    SetupHotkeyPayload::validate(proposed);
    const auto system = readSystemState_();
    auto clashes = HotkeyConflictEvaluator::conflicts(id, proposed, bindings, rows_, system);
    if (!clashes.empty() && !acknowledgeConflict)
        co_return SetupHotkeyApplyOutcome{false, std::move(clashes), SetupHotkeyPayload::rows(bindings, rows_, system)};
    stored->second = proposed;
    if (!checkOnly)
        co_await store_->save(bindings);
    co_return SetupHotkeyApplyOutcome{true, {}, SetupHotkeyPayload::rows(bindings, rows_, system)};
}

boost::asio::awaitable<SetupHotkeyResolveOutcome> SetupHotkeyWorkflow::resolveConflicts(std::set<std::string> excluding)
{
    auto bindings = co_await currentBindings();
    const auto system = readSystemState_();
    const auto all = HotkeyConflictEvaluator::conflicts(bindings, rows_, system);
    const auto firstClash = [&all](const std::string& id) {
        return std::ranges::find_if(all, [&id](const HotkeyConflict& each) { return each.hotkeyId == id; });
    };
    std::vector<std::string> candidates;
    for (const auto& row : rows_)
        if (!excluding.contains(row.id) && firstClash(row.id) != all.end())
            candidates.push_back(row.id);
    const auto proposals = HotkeyAlternativeResolver::alternatives(candidates, bindings, rows_, system);
    SetupHotkeyResolveOutcome outcome;
    for (const auto& row : rows_) {
        if (std::ranges::find(candidates, row.id) == candidates.end())
            continue;
        const auto clash = firstClash(row.id);
        const auto proposal = proposals.find(row.id);
        const auto current = bindings.find(row.id);
        if (proposal != proposals.end() && current != bindings.end()) {
            auto switched = enabledLike(proposal->second, current->second);
            outcome.changes.push_back({row.id, row.title, current->second, switched,
                                       clash->source.empty() ? "another shortcut" : clash->source});
            current->second = std::move(switched);
        } else {
            outcome.unresolved.push_back({row.id, row.title, clash->message});
        }
    }
    if (!outcome.changes.empty())
        co_await store_->save(bindings);
    co_return outcome;
}

} // namespace nuvlo
