#include "App/Onboarding/SetupAssistantHotkeyActions.h"

#include <algorithm>
#include <deque>

#include "App/Onboarding/LiveSetupHotkeyStore.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "App/Onboarding/SetupHotkeyError.h"
#include "App/Onboarding/SetupHotkeyPayload.h"
#include "App/Onboarding/SetupHotkeyWorkflow.h"
#include "Platform/JSON/StringArrayMember.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/WebView.h"
#include "Settings/HotkeyManagement/HotkeyBindingParser.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"

namespace nuvlo {

namespace {

using HotkeyPage = std::weak_ptr<SetupAssistantWebView>;
using HotkeyRequestId = std::optional<std::string>;
using HotkeyPayload = std::optional<boost::json::object>;
using HotkeyChange = std::function<boost::asio::awaitable<void>()>;

// The changes waiting for their turn; one drain runs them in order.
struct HotkeyChangeTurns {
    std::deque<HotkeyChange> waiting;
    bool draining = false;
};

boost::asio::awaitable<void> drainHotkeyChanges(std::shared_ptr<HotkeyChangeTurns> turns)
{
    while (!turns->waiting.empty()) {
        auto next = std::move(turns->waiting.front());
        turns->waiting.pop_front();
        auto change = next();
        co_await std::move(change);
    }
    turns->draining = false;
}

SetupHotkeyWorkflow makeWorkflow(const SetupAssistantActionServices& services)
{
    return {std::make_shared<LiveSetupHotkeyStore>(*services.api, *services.hotkeys), HotkeyRowCatalog::rows(),
            services.readSystemState};
}

// Booleans, or numbers other than zero, as the page sends them; anything else is false.
bool pageFlag(const HotkeyPayload& payload, std::string_view key)
{
    const auto* value = payload ? payload->if_contains(key) : nullptr;
    if (value && value->is_bool())
        return value->get_bool();
    return value && value->is_number() && value->to_number<double>() != 0;
}

boost::asio::awaitable<void> evaluateHotkeys(HotkeyPage page, HotkeyRequestId requestId, SetupHotkeyWorkflow workflow)
{
    try {
        const auto bindings = co_await workflow.currentBindings();
        auto rows = SetupHotkeyPayload::rows(bindings, HotkeyRowCatalog::rows(), workflow.readSystemState()());
        SetupAssistantWebView::answer(page, requestId, "executed", "Checked your hotkeys.", {{"rows", std::move(rows)}});
    } catch (const std::exception& error) {
        SetupAssistantWebView::answer(page, requestId, "failed", SetupHotkeyError::message(error));
    }
}

boost::asio::awaitable<void> applyHotkey(HotkeyPage page, HotkeyRequestId requestId, SetupHotkeyWorkflow workflow,
                                         std::string id, HotkeySettingsBindingPayload requested, bool acknowledgeConflict,
                                         bool checkOnly)
{
    try {
        const auto outcome = co_await workflow.apply(std::move(id), std::move(requested), acknowledgeConflict, checkOnly);
        const auto* message = !outcome.accepted ? "Those keys clash with something else."
                              : checkOnly       ? "Those keys are free."
                                                : "Saved your hotkey.";
        SetupAssistantWebView::answer(page, requestId, "executed", message, outcome.payload());
    } catch (const std::exception& error) {
        SetupAssistantWebView::answer(page, requestId, "failed", SetupHotkeyError::message(error));
    }
}

boost::asio::awaitable<void> resolveHotkeys(HotkeyPage page, HotkeyRequestId requestId, SetupHotkeyWorkflow workflow,
                                            std::set<std::string> excluding)
{
    try {
        const auto outcome = co_await workflow.resolveConflicts(std::move(excluding));
        SetupAssistantWebView::answer(page, requestId, "executed",
                                      outcome.changes.empty() ? "No hotkey needed changing." : "Switched the hotkeys that clashed.",
                                      outcome.payload());
    } catch (const std::exception& error) {
        SetupAssistantWebView::answer(page, requestId, "failed", SetupHotkeyError::message(error));
    }
}

void startHotkeyCapture(HotkeyRecordingCapture& capture, const HotkeyPage& page, const HotkeyRequestId& requestId)
{
    const auto open = page.lock();
    if (!open || open->isClosed())
        return;
    // The earlier capture's cancel answers its own request.
    capture.cancelCapture();
    std::weak_ptr<SetupAssistantWebView> weak = page;
    capture.startCapture(
        open->webView().get(),
        [weak, requestId](std::string displayString) {
            if (const auto self = weak.lock())
                self->dispatchActionResult(
                    requestId, "executed", "Captured those keys.",
                    {{"captured", true}, {"binding", SetupHotkeyPayload::binding(HotkeyBindingParser::parse(displayString, true))}});
        },
        [weak, requestId] {
            if (const auto self = weak.lock())
                self->dispatchActionResult(requestId, "executed", "Stopped listening for keys.", {{"captured", false}});
        });
}

boost::asio::awaitable<void> captureHotkey(HotkeyPage page, HotkeyRequestId requestId, HotkeyRecordingCapture& capture)
{
    startHotkeyCapture(capture, page, requestId);
    co_return;
}

boost::asio::awaitable<void> cancelHotkeyCapture(HotkeyRecordingCapture& capture)
{
    capture.cancelCapture();
    co_return;
}

bool isSetupHotkeyRow(const std::string& id)
{
    const auto& rows = HotkeyRowCatalog::rows();
    return std::ranges::any_of(rows, [&id](const HotkeyRowDefinition& row) { return row.id == id; });
}

} // namespace

void SetupAssistantHotkeyActions::install(SetupAssistantWebView& page, const SetupAssistantActionServices& services)
{
    // The page's capture ends with it; another page's goes on.
    page.endWithPage([capture = services.capture, view = page.webView().get()] {
        if (capture)
            capture->cancelCaptureFor(view);
    });
    auto turns = std::make_shared<HotkeyChangeTurns>();
    const auto takeTurn = [services, turns](HotkeyChange change) {
        turns->waiting.push_back(std::move(change));
        if (turns->draining)
            return;
        turns->draining = true;
        services.tasks->spawn("setup hot-key changes", drainHotkeyChanges(turns));
    };
    page.suppliedActions["evaluateSetupHotkeys"] = [services](SetupAssistantWebView& page, const HotkeyPayload&,
                                                              const HotkeyRequestId& requestId) {
        services.tasks->spawn("setup hot-key evaluation", evaluateHotkeys(page.weak_from_this(), requestId, makeWorkflow(services)));
    };
    page.suppliedActions["applySetupHotkey"] = [services, takeTurn](SetupAssistantWebView& page, const HotkeyPayload& payload,
                                                                    const HotkeyRequestId& requestId) {
        auto id = payload ? json::stringMember(*payload, "id") : std::nullopt;
        const auto* raw = payload ? payload->if_contains("binding") : nullptr;
        auto requested = raw && raw->is_object() ? HotkeySettingsBindingPayload::fromRaw(raw->get_object()) : std::nullopt;
        if (!id || !requested) {
            page.dispatchActionResult(requestId, "failed", "I didn't receive the keys to save.");
            return;
        }
        const bool acknowledge = pageFlag(payload, "acknowledgeConflict");
        const bool checkOnly = pageFlag(payload, "checkOnly");
        takeTurn([services, page = page.weak_from_this(), requestId, id = std::move(*id), requested = std::move(*requested),
                  acknowledge, checkOnly] {
            return applyHotkey(page, requestId, makeWorkflow(services), id, requested, acknowledge, checkOnly);
        });
    };
    page.suppliedActions["resolveSetupHotkeys"] = [services, takeTurn](SetupAssistantWebView& page, const HotkeyPayload& payload,
                                                                       const HotkeyRequestId& requestId) {
        const auto excluded = payload ? json::stringArrayMember(*payload, "excludeIds") : std::nullopt;
        std::set<std::string> excluding;
        if (excluded)
            excluding.insert(excluded->begin(), excluded->end());
        takeTurn([services, page = page.weak_from_this(), requestId, excluding] {
            return resolveHotkeys(page, requestId, makeWorkflow(services), excluding);
        });
    };
    page.suppliedActions["captureSetupHotkey"] = [services](SetupAssistantWebView& page, const HotkeyPayload& payload,
                                                            const HotkeyRequestId& requestId) {
        const auto id = payload ? json::stringMember(*payload, "id") : std::nullopt;
        if (!id || !isSetupHotkeyRow(*id)) {
            page.dispatchActionResult(requestId, "failed", "I don't recognize that hotkey.");
            return;
        }
        services.tasks->spawn("setup hot-key capture", captureHotkey(page.weak_from_this(), requestId, *services.capture));
    };
    page.suppliedActions["cancelSetupHotkeyCapture"] = [services](SetupAssistantWebView&, const HotkeyPayload&,
                                                                  const HotkeyRequestId&) {
        services.tasks->spawn("setup hot-key capture cancel", cancelHotkeyCapture(*services.capture));
    };
}

} // namespace nuvlo
