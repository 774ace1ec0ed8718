// The assistants a person works with: the writing assistant from the front application's selection
// to its paste, the setup assistant's steps, the home board and its conversations, the proactive
// suggestions, the power-user guide and a problem report.
#include <map>

#include <fmt/format.h>

#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Platform/Headless/HeadlessAccessibility.h"
#include "Platform/Headless/HeadlessAccessibilityElement.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Menu.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

namespace assistant {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

constexpr const char* assistantFolder = "AssistantSessionWebAssets";
// The front application whose text the person selected, and the paste's target.
constexpr int notesProcess = 8;

std::shared_ptr<platform::headless::HeadlessWebView> findPage(SimulatedClient& client, std::string_view folder)
{
    for (auto& page : reachablePages(client))
        if (SimulatedClient::pageName(*page).starts_with(folder))
            return page;
    return nullptr;
}

std::shared_ptr<platform::Window> windowOf(SimulatedClient& client, const platform::WebView& page)
{
    for (const auto& window : reachableWindows(client))
        for (const auto& view : window->webViews())
            if (view.get() == &page)
                return window;
    return nullptr;
}

// What the front application shows selected, read through the accessibility port: a selection in
// its focused field, nothing selected (the copy fallback), or no access granted.
std::string selectInFrontApplication(SimulatedClient& client, std::uint32_t variant)
{
    auto& platform = *client.platform;
    platform.workspace->setRunningApplications({{.processIdentifier = notesProcess, .localizedName = "Notes", .isActive = true}});
    platform.workspace->bringToFront(notesProcess);
    auto field = std::make_shared<platform::headless::HeadlessAccessibilityElement>();
    switch (variant % 3) {
    case 0:
        platform.accessibility->setTrusted(true);
        field->setValue("AXSelectedText", std::string("Dear Bo, see you at ten"));
        field->setValue("AXValue", std::string("Hello. Dear Bo, see you at ten. Ana"));
        field->setValue("AXSelectedTextRange", platform::AccessibilityRange{7, 23});
        platform.accessibility->systemWide().setValue("AXFocusedUIElement", field);
        return "Notes shows a selection";
    case 1:
        platform.accessibility->setTrusted(true);
        platform.accessibility->systemWide().setValue("AXFocusedUIElement", field);
        return "Notes shows nothing selected";
    default:
        platform.accessibility->setTrusted(false);
        return "no accessibility access";
    }
}

// The writing assistant's hot key (a combination, or a modifier pressed twice in another
// application), or its status-menu entry, which does what a press does.
std::string pressAssistant(SimulatedClient& client, bool byMenu)
{
    const auto binding = client.hotkeys->hotkeyBindings.find("assistantSession");
    const auto registration = client.hotkeys->hotkeys.find("assistantSession");
    if (!byMenu && registration != client.hotkeys->hotkeys.end() && registration->second) {
        const auto combination = registration->second->combination();
        client.platform->hotKeys->press(combination);
        client.advance(60ms);
        client.platform->hotKeys->release(combination);
        return "pressed the writing assistant's hot key";
    }
    static const std::map<std::string, platform::KeyModifiers> modifiers{
        {"option", platform::KeyModifiers::option}, {"command", platform::KeyModifiers::command},
        {"control", platform::KeyModifiers::control}, {"shift", platform::KeyModifiers::shift}};
    if (!byMenu && binding != client.hotkeys->hotkeyBindings.end() && binding->second.enabled &&
        binding->second.isDoublePressBinding() && modifiers.contains(*binding->second.doublePressKey)) {
        const auto modifier = modifiers.at(*binding->second.doublePressKey);
        for (int press = 0; press < 2; ++press) {
            client.platform->keyEvents->sendFlagsChanged(modifier, platform::headless::KeyEventTarget::otherApplication);
            client.advance(30ms);
            client.platform->keyEvents->sendFlagsChanged(platform::KeyModifiers::none,
                                                         platform::headless::KeyEventTarget::otherApplication);
            client.advance(60ms);
        }
        return "pressed " + *binding->second.doublePressKey + " twice";
    }
    const auto& manager = client.delegate->statusBarManager;
    if (!manager || !manager->statusBarItem.statusMenu)
        return "no status menu";
    for (const auto& item : manager->statusBarItem.statusMenu->items())
        if (item.title.starts_with("Open Vask") && item.isEnabled && item.action) {
            const auto action = item.action;
            action();
            return "chose Open Vask";
        }
    return "no Open Vask";
}

// The session as it ends: what it shows from now on is watched while anything holds it.
void noteEnded(SimulatedClient& client, const std::shared_ptr<AssistantSessionViewModel>& model,
               const std::shared_ptr<platform::Window>& window, const std::shared_ptr<platform::WebView>& page, std::string how)
{
    auto& changes = client.changes;
    PersonsChanges::EndedAssistant ended;
    ended.how = std::move(how);
    ended.step = changes.step;
    ended.window = window;
    ended.page = page;
    if (model) {
        ended.session = model;
        const auto shown = ended.shownAfter;
        ended.watches.push_back(model->assistantOutput.subscribeToChanges([shown](const std::string& draft) {
            if (!*shown)
                *shown = "draft \"" + draft.substr(0, 60) + "\"";
        }));
        ended.watches.push_back(model->thinkingContent.subscribeToChanges([shown](const std::optional<std::string>& thinking) {
            if (!*shown)
                *shown = "thinking \"" + thinking.value_or("").substr(0, 60) + "\"";
        }));
    }
    changes.endedAssistants.push_back(std::move(ended));
}

std::shared_ptr<AssistantSessionViewModel> sessionOf(const platform::WebView& page)
{
    const auto& current = AssistantSessionWindowController::sharedController();
    if (current && current->webView() && current->webView()->webView().get() == &page)
        return current->viewModel;
    return nullptr;
}

// The person ends the session of `page`: its close button, Command-W or the page's cancel.
std::string endSession(SimulatedClient& client, const std::shared_ptr<platform::headless::HeadlessWebView>& page,
                       std::uint32_t how)
{
    const auto window = windowOf(client, *page);
    if (!window)
        return ", its window already gone";
    const auto model = sessionOf(*page);
    client.changes.closedAssistant =
        PersonsChanges::ClosedSession{client.backend->requests().size(), client.platform->keyEvents->postedEvents().size()};
    std::string did;
    switch (how % 3) {
    case 0:
        window->performClose();
        did = "its close button";
        break;
    case 1: {
        const platform::KeyEvent commandW{platform::KeyEventType::keyDown, 13, platform::KeyModifiers::command, "w", "w",
                                          window->windowNumber()};
        if (const auto passed = client.platform->keyEvents->send(commandW, platform::headless::KeyEventTarget::thisApplication))
            if (auto* headless = dynamic_cast<platform::headless::HeadlessWindow*>(window.get()))
                headless->performKeyEquivalent(*passed);
        did = "Command-W";
        break;
    }
    default:
        postFromPage(*page, {{"type", "cancelOperation"}});
        // The page's message reaches the session on the main thread's next turn.
        client.advance(1ms);
        did = "the page's cancel";
        break;
    }
    noteEnded(client, model, window, page, did);
    return ", then " + did + " ends it";
}

// The writing assistant end to end: the selection read, the session started by the hot key or the
// menu, a typed instruction streamed, its paste, a typed or spoken refinement streamed, and the
// person ending it at one of those stages (or never).
std::string writingAssistantEndToEnd(SimulatedClient& client, std::uint32_t argument)
{
    if (const auto open = findPage(client, assistantFolder))
        endSession(client, open, 0);
    auto did = selectInFrontApplication(client, argument);
    did += ", " + pressAssistant(client, (argument >> 2) % 2);
    const auto opened = [&client] {
        std::shared_ptr<platform::headless::HeadlessWebView> page;
        for (int wait = 0; wait < 10 && !page; ++wait) {
            client.advance(100ms);
            page = findPage(client, assistantFolder);
        }
        return page;
    };
    auto page = opened();
    // A press the client does not take now (a capture suspends the hot keys): the menu's entry.
    if (!page) {
        did += ", " + pressAssistant(client, true);
        page = opened();
    }
    if (!page)
        return did + ", no writing assistant opens";
    const auto endAt = (argument >> 3) % 6;
    const auto how = argument >> 7;
    postFromPage(*page, {{"type", "reactReady"}});
    client.advance(50ms);
    if (endAt == 0)
        return did + ", it starts" + endSession(client, page, how);
    postFromPage(*page, {{"type", "submitTypedInstruction"}, {"text", "make it short"}});
    client.advance(700ms);
    if (endAt == 1)
        return did + ", its answer streams" + endSession(client, page, how);
    client.advance(2500ms);
    if (endAt == 2)
        return did + ", it answers and pastes" + endSession(client, page, how);
    const bool spoken = (argument >> 6) % 2;
    if (spoken) {
        postFromPage(*page, {{"type", "enterVoiceRefinement"}});
        client.advance(200ms);
        microphoneAudio(client, 5);
        postFromPage(*page, {{"type", "stopRefinementRecording"}});
    } else {
        postFromPage(*page, {{"type", "enterTypedRefinement"}});
        postFromPage(*page, {{"type", "submitTypedRefinement"}, {"text", "shorter"}});
    }
    did += spoken ? ", a spoken refinement" : ", a typed refinement";
    client.advance(700ms);
    if (endAt == 3)
        return did + " streams" + endSession(client, page, how);
    client.advance(2500ms);
    if (endAt == 4)
        return did + " lands" + endSession(client, page, how);
    return did + " lands";
}

// A press on the open writing assistant waits on a late read of the model settings (an idle
// window starts anew behind it, a finished one looks whether to refine), and the window is closed
// meanwhile.
std::string pressDuringLateSettingsReadThenClose(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, assistantFolder, "Open Vask");
    if (!page)
        return "no writing assistant opens";
    postFromPage(*page, {{"type", "reactReady"}});
    std::string did = "the writing assistant is open";
    if (argument % 2) {
        postFromPage(*page, {{"type", "submitTypedInstruction"}, {"text", "make it short"}});
        client.advance(3s);
        did += " and answered";
    }
    const auto delay = std::chrono::milliseconds(5'000 + argument % 45'000);
    client.changes.staleReadResources.insert("/settings/models");
    client.misbehaveOnce("GET", "/settings/models", client.usualAnswerLate("GET", "/settings/models", delay));
    did += fmt::format(", the model settings answer after {} ms, ", delay.count()) + pressAssistant(client, (argument >> 1) % 2);
    client.advance(200ms);
    did += endSession(client, page, argument >> 2);
    client.advance(2s);
    return did;
}

// Once the person ended a writing-assistant session, nothing of it shows again: no draft or
// thinking published after the end (a refinement still streaming restores nothing).
std::optional<std::string> endedSessionsShowNothingAgain(SimulatedClient& client)
{
    auto& ended = client.changes.endedAssistants;
    for (const auto& session : ended)
        if (*session.shownAfter)
            return fmt::format("the writing assistant ended by {} at step {} still showed {}", session.how, session.step,
                               **session.shownAfter);
    std::erase_if(ended, [](const auto& session) {
        return session.session.expired() && session.window.expired() && session.page.expired();
    });
    return std::nullopt;
}

// A closed writing-assistant window lets go of its window and page, whoever still holds its session
// or controller (a hot-key press waiting on a late read).
std::optional<std::string> closedAssistantLetsGoOfItsWindow(SimulatedClient& client)
{
    for (const auto& session : client.changes.endedAssistants) {
        const auto window = session.window.lock();
        if (window && !window->isClosed())
            continue;
        if (window)
            return fmt::format("the writing assistant's window closed by {} at step {} is still held", session.how, session.step);
        if (!session.page.expired())
            return fmt::format("the writing assistant's page closed by {} at step {} is still held", session.how, session.step);
    }
    return std::nullopt;
}

} // namespace
} // namespace assistant

Area assistantArea()
{
    using namespace assistant;
    return {"assistant",
            {},
            {
                {"the writing assistant from a selection to its paste", 3, writingAssistantEndToEnd},
                {"a writing-assistant press during a late settings read, then close", 2, pressDuringLateSettingsReadThenClose},
            },
            {
                {"an ended writing-assistant session shows nothing again", false, std::chrono::seconds(0),
                 endedSessionsShowNothingAgain},
                {"a closed writing assistant lets go of its window and page", false, std::chrono::seconds(1),
                 closedAssistantLetsGoOfItsWindow},
            }};
}

} // namespace nuvlo::simulation
