// The assistants a person works with: the writing assistant from the front application's selection
// to its paste, the setup assistant's steps, the home board and its conversations, the proactive
// suggestions, the power-user guide and a problem report.
#include <map>

#include <boost/json/parse.hpp>

#include <fmt/format.h>

#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "Platform/Headless/HeadlessAccessibility.h"
#include "Platform/Headless/HeadlessApplication.h"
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

// The session as the person ends it: from now on it shows the draft and thinking the end leaves
// (a cancel clears them, a close keeps them), watched while anything holds it.
void noteEnding(SimulatedClient& client, const std::shared_ptr<AssistantSessionViewModel>& model,
                const std::shared_ptr<platform::Window>& window, const std::shared_ptr<platform::WebView>& page, bool clears)
{
    auto& changes = client.changes;
    PersonsChanges::EndedAssistant ended;
    ended.step = changes.step;
    ended.window = window;
    ended.page = page;
    if (model) {
        ended.session = model;
        const auto shown = ended.shownAfter;
        const auto draft = clears ? std::string() : model->assistantOutput.get();
        const auto thinking = clears ? std::nullopt : model->thinkingContent.get();
        ended.watches.push_back(model->assistantOutput.subscribeToChanges([shown, draft](const std::string& now) {
            if (!*shown && now != draft)
                *shown = "draft \"" + now.substr(0, 60) + "\"";
        }));
        ended.watches.push_back(model->thinkingContent.subscribeToChanges([shown, thinking](const std::optional<std::string>& now) {
            if (!*shown && now != thinking)
                *shown = "thinking \"" + now.value_or("").substr(0, 60) + "\"";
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
    const auto closedBefore = client.changes.closedAssistant;
    client.changes.closedAssistant =
        PersonsChanges::ClosedSession{client.backend->requests().size(), client.platform->keyEvents->postedEvents().size()};
    std::string did;
    const bool cancels = how % 3 == 2;
    noteEnding(client, model, window, page, cancels);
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
        did = "the page's cancel";
        break;
    }
    client.changes.endedAssistants.back().how = did;
    // A key the client did not take (a shortcut capture swallows it) ends nothing.
    if (!cancels && !window->isClosed()) {
        client.changes.endedAssistants.pop_back();
        client.changes.closedAssistant = closedBefore;
        return ", " + did + " leaves it open";
    }
    // What the ended session still had under way ends meanwhile.
    client.advance(1500ms);
    return ", then " + did + " ends it";
}

// Each message of `flow` from `page`, its "@n@" standing for the step's conversation, meeting or
// task, with time for its answer between them; a page closed on the way takes no more.
std::string postFlow(SimulatedClient& client, const std::shared_ptr<platform::headless::HeadlessWebView>& page,
                     const std::vector<std::string>& flow, std::uint32_t argument)
{
    const auto n = std::to_string((argument >> 20) % 3);
    std::string names;
    for (auto text : flow) {
        for (auto at = text.find("@n@"); at != std::string::npos; at = text.find("@n@", at))
            text.replace(at, 3, n);
        bool housed = false;
        for (const auto& window : client.platform->windows->windows())
            for (const auto& view : window->webViews())
                housed = housed || (!window->isClosed() && view == page);
        if (!housed)
            return names + " (its window closed)";
        auto body = boost::json::parse(text).as_object();
        postFromPage(*page, body);
        client.advance(150ms);
        const auto* type = body.if_contains("type") ? body.if_contains("type") : body.if_contains("name");
        names += (names.empty() ? "" : ", ") + std::string(type && type->is_string() ? type->get_string() : "?");
    }
    return names;
}

constexpr const char* setupPage = "SetupAssistantWebAssets/src/entries/setup-assistant.html";

std::shared_ptr<platform::headless::HeadlessWebView> openedAssistant(SimulatedClient& client)
{
    std::shared_ptr<platform::headless::HeadlessWebView> page;
    for (int wait = 0; wait < 10 && !page; ++wait) {
        client.advance(100ms);
        page = findPage(client, assistantFolder);
    }
    return page;
}

// A session on the front application's selection: the hot key's (or the menu's) reads it through
// the accessibility port, then captures the front window, which the headless machine cannot; the
// setup assistant's offer hands the same text to a session that starts from it and streams.
std::string startOnTheSelection(SimulatedClient& client, std::uint32_t argument,
                                std::shared_ptr<platform::headless::HeadlessWebView>& page)
{
    auto did = selectInFrontApplication(client, argument);
    if ((argument >> 2) % 3 == 0) {
        did += ", " + pressAssistant(client, (argument >> 5) % 2);
        page = openedAssistant(client);
        // A press the client does not take now (a capture suspends the hot keys): the menu's entry.
        if (!page) {
            did += ", " + pressAssistant(client, true);
            page = openedAssistant(client);
        }
        return did;
    }
    auto setup = findPage(client, setupPage);
    if (!setup) {
        client.delegate->presentSetupAssistantWindowFromDelegate();
        client.advance(200ms);
        setup = findPage(client, setupPage);
    }
    if (!setup)
        return did + ", no setup assistant to offer it";
    postFromPage(*setup, {{"name", "launchAssistantSessionOffer"},
                          {"payload", {{"action", {{"payload", {{"instruction", "Make it short"}, {"contextText", "Dear Bo, see you at ten"},
                                                                 {"applicationName", "Notes"}}}}}}},
                          {"requestId", fmt::format("sim-offer-{}", argument % 100)}});
    page = openedAssistant(client);
    return did + ", the setup assistant's offer starts a session on it";
}

// The writing assistant end to end: the selection read, the session started, its answer streamed
// and pasted, a typed or spoken refinement streamed, and the person ending it at one of those
// stages (or never).
std::string writingAssistantEndToEnd(SimulatedClient& client, std::uint32_t argument)
{
    if (const auto open = findPage(client, assistantFolder))
        endSession(client, open, 0);
    std::shared_ptr<platform::headless::HeadlessWebView> page;
    auto did = startOnTheSelection(client, argument, page);
    if (!page)
        return did + ", no writing assistant opens";
    const auto endAt = (argument >> 6) % 6;
    const auto how = argument >> 10;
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
    const bool spoken = (argument >> 9) % 2;
    if (spoken) {
        postFromPage(*page, {{"type", "enterVoiceRefinement"}});
        client.advance(200ms);
        deliverMicrophone(client, 5);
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
    // The person works on the landed draft through the page.
    static const std::vector<std::vector<std::string>> asks{
        {R"({"type":"enterEditMode"})", R"({"type":"applyEdits","content":"Short, kind."})", R"({"type":"saveAsSample","content":"Short, kind."})"},
        {R"({"type":"enterEditMode"})", R"({"type":"cancelEditMode"})", R"({"type":"copyRichText"})", R"({"type":"copyMarkdown"})"},
        {R"({"type":"switchInputMode","mode":"speak"})", R"({"type":"switchInputMode","mode":"type"})", R"({"type":"selectModel","modelId":"model-2"})"},
        {R"({"type":"toggleResultCollapse"})", R"({"type":"toggleResultCollapse"})", R"({"type":"openExternalUrl","url":"https://example.com/a"})",
         R"({"type":"requestResize","width":420,"height":260})"},
        {R"({"type":"enterTypedRefinement"})", R"({"type":"cancelTypedRefinement"})", R"({"type":"openHistory"})", R"({"type":"minimizeWidget"})"},
    };
    return did + " lands, the page posts " + postFlow(client, page, pickOf(asks, argument >> 12), argument);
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

// The home board's surfaces, its tabs pulled out or opened as windows, conversation threads, its
// window collapsed, expanded or minimised, and what it asks of the rest.
std::string boardSurfacesAndTabs(SimulatedClient& client, std::uint32_t argument)
{
    const auto page = pageOf(client, "NuvloBoardWebAssets", "Nuvlo Home");
    if (!page)
        return "no board opens";
    static const std::vector<std::vector<std::string>> flows{
        {R"({"type":"nuvloBoardReady"})", R"({"type":"nuvloBoardThemeApplied"})", R"({"type":"activateBoardConversationSurface"})",
         R"({"type":"reportBoardChromeGeometry","contentLeft":220,"contentTop":52})", R"({"type":"deactivateBoardConversationSurface"})"},
        {R"({"type":"nuvloBoardReady"})", R"({"type":"activateBoardMeetingsSurface"})",
         R"({"type":"openMeetingWorkspace","meetingId":"meeting-@n@"})", R"({"type":"deactivateBoardMeetingsSurface"})"},
        {R"({"type":"nuvloBoardReady"})", R"({"type":"activateBoardAgentTasksSurface"})",
         R"({"type":"showAgentTaskFromHome","taskId":"task-@n@"})", R"({"type":"deactivateBoardAgentTasksSurface"})"},
        {R"({"type":"nuvloBoardReady"})", R"({"type":"detachNuvloBoardTab","tabId":"todos"})",
         R"({"type":"bringNuvloBoardTabToFront","tabId":"todos"})", R"({"type":"detachNuvloBoardTab","tabId":"nowhere"})"},
        {R"({"type":"nuvloBoardReady"})", R"({"type":"openNativeNuvloBoardTabWindow","tabId":"chats"})",
         R"({"type":"openNativeNuvloBoardTabWindow","tabId":"agent_tasks"})", R"({"type":"openNativeNuvloBoardTabWindow","tabId":"meetings"})",
         R"({"type":"openNativeNuvloBoardTabWindow","tabId":"elsewhere"})"},
        {R"({"type":"nuvloBoardReady"})", R"({"type":"openConversationThreadWindow","conversationId":"conversation-@n@"})",
         R"({"type":"openConversationThreadWindow","conversationId":"conversation-@n@"})", R"({"type":"openConversationThreadWindow","conversationId":""})"},
        {R"({"type":"saveConversationPastedImages","dataUrls":["data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="]})",
         R"({"type":"saveConversationPastedImages","dataUrls":["data:image/png,notbase64","data:text/plain;base64,aGVsbG8="]})",
         R"({"type":"saveConversationPastedImages","dataUrls":[]})"},
        {R"({"type":"requestWindowCollapse"})", R"({"type":"requestWindowExpand"})", R"({"type":"copyToClipboard","text":"a board note"})",
         R"({"type":"copyRichTextToClipboard","text":"**a board note**"})", R"({"type":"openExternalUrl","url":"https://example.com/board"})",
         R"({"type":"requestWindowMinimize"})"},
    };
    return "the board's page posts " + postFlow(client, page, pickOf(flows, argument), argument);
}

void sendFrame(SimulatedClient& client, const std::string& text)
{
    client.backend->sendToSockets({false, text});
    client.advance(50ms);
}

// A conversation's widget or thread window open while the conversation streams its tokens and
// messages; the page pulls the thread out, collapses, or closes it mid-stream.
std::string conversationStreams(SimulatedClient& client, std::uint32_t argument)
{
    const auto id = fmt::format("conversation-{}", (argument >> 20) % 3);
    std::string did;
    if (argument % 3 == 0) {
        ConversationWidgetManager::shared().show(id);
        did = "the conversation widget shows " + id;
    } else if (const auto board = pageOf(client, "NuvloBoardWebAssets", "Nuvlo Home")) {
        postFromPage(*board, {{"type", "nuvloBoardReady"}});
        postFromPage(*board, {{"type", "activateBoardConversationSurface"}});
        postFromPage(*board, {{"type", "openConversationThreadWindow"}, {"conversationId", id}});
        did = "the board pulls out the thread of " + id;
    }
    client.advance(300ms);
    const auto token = [&](const std::string& piece) {
        return fmt::format(R"({{"event_type":"conversation_token","conversation_id":"{}","token":"{}","message_id":"m-{}"}})", id, piece,
                           argument % 7);
    };
    sendFrame(client, fmt::format(R"({{"event_type":"conversation_agent_status","conversation_id":"{}","status":"thinking"}})", id));
    sendFrame(client, token("Hel"));
    sendFrame(client, token("lo "));
    std::shared_ptr<platform::headless::HeadlessWebView> shown;
    for (const auto& page : reachablePages(client))
        if (SimulatedClient::pageName(*page).find("conversation") != std::string::npos)
            shown = page;
    if (shown) {
        static const std::vector<std::string> asks{R"({"type":"requestWindowCollapse"})", R"({"type":"requestWindowExpand"})",
                                                   R"({"type":"requestWindowClose"})", R"({"type":"requestWindowMinimize"})",
                                                   R"({"type":"openConversationThreadWindow","conversationId":"@id@"})"};
        auto ask = pickOf(asks, argument >> 3);
        if (const auto at = ask.find("@id@"); at != std::string::npos)
            ask.replace(at, 4, id);
        postFromPage(*shown, boost::json::parse(ask).as_object());
        did += ", its page asks " + ask;
    }
    sendFrame(client, token("there"));
    if ((argument >> 6) % 3 == 0)
        sendFrame(client, fmt::format(R"({{"event_type":"conversation_error","conversation_id":"{}","error":"the model failed"}})", id));
    else
        sendFrame(client, fmt::format(R"({{"event_type":"conversation_message","conversation_id":"{}","message_id":"m-{}",)"
                                      R"("role":"assistant","content":"Hello there"}})",
                                      id, argument % 7));
    sendFrame(client, fmt::format(R"({{"event_type":"conversation_agent_status","conversation_id":"{}","status":"idle"}})", id));
    return did + ", the conversation streams";
}

// The setup assistant's steps: its shortcuts captured, applied or resolved, the permissions asked,
// its window continued, collapsed or minimised, an offer, a problem report; now
// and then its window closes while an answer is pending.
std::string setupAssistantSteps(SimulatedClient& client, std::uint32_t argument)
{
    auto page = findPage(client, setupPage);
    if (!page) {
        client.delegate->presentSetupAssistantWindowFromDelegate();
        client.advance(200ms);
        page = findPage(client, setupPage);
    }
    if (!page)
        return "no setup assistant opens";
    const auto flowAt = argument % 6;
    static const std::vector<std::vector<std::string>> flows{
        {R"({"name":"setupAssistantReady"})", R"({"name":"evaluateSetupHotkeys","requestId":"sim-eval-@n@"})",
         R"({"name":"captureSetupHotkey","payload":{"id":"assistant_session"},"requestId":"sim-cap-@n@"})"},
        {R"({"name":"captureSetupHotkey","payload":{"id":"agent_task"},"requestId":"sim-cap-@n@"})",
         R"({"name":"cancelSetupHotkeyCapture","requestId":"sim-cancel-@n@"})"},
        {R"({"name":"applySetupHotkey","payload":{"id":"transcribe_audio","binding":{"key":"K","modifiers":["control","option"]}},"requestId":"sim-apply-@n@"})",
         R"({"name":"resolveSetupHotkeys","requestId":"sim-resolve-@n@"})"},
        {R"({"name":"launchAssistantSessionOffer","payload":{"action":{"payload":{"prompt":"Reply kindly"}}},"requestId":"sim-offer-@n@"})",
         R"({"name":"launchAgentTaskOffer","payload":{"offer":{"prompt":"Sort my notes"}},"requestId":"sim-task-@n@"})"},
        {R"({"name":"continueSetupAssistant"})", R"({"name":"collapseSetupAssistant"})", R"({"name":"expandSetupAssistant"})",
         R"({"name":"minimizeSetupAssistant"})"},
        {R"({"name":"showDiagnosticLogs","payload":{"source":"setup_assistant"}})",
         R"({"name":"reportProblem","payload":{"source":"setup_assistant","detail":"the shortcut step stalls"}})"},
    };
    // The answer the step waits on comes late: the shortcuts read.
    if ((argument >> 3) % 2 && (flowAt == 0 || flowAt == 2)) {
        client.changes.staleReadResources.insert("/settings/hotkeys");
        client.misbehaveOnce("GET", "/settings/hotkeys", client.usualAnswerLate("GET", "/settings/hotkeys", 8s));
    }
    auto did = "the setup page posts " + postFlow(client, page, flows[flowAt], argument);
    if (flowAt == 0 && windowOf(client, *page)) {
        // The person presses the shortcut the capture waits for.
        const platform::KeyEvent shortcut{platform::KeyEventType::keyDown, 40,
                                          platform::KeyModifiers::control | platform::KeyModifiers::option, "k", "k",
                                          client.platform->windows->keyWindow() ? client.platform->windows->keyWindow()->windowNumber() : 0};
        if ((argument >> 4) % 2) {
            client.platform->keyEvents->send(shortcut, platform::headless::KeyEventTarget::thisApplication);
            did += ", the person presses control-option-K";
        }
    }
    // The window closes while its answers are pending.
    if ((argument >> 5) % 3 == 0)
        if (const auto window = windowOf(client, *page)) {
            window->performClose();
            did += ", then its window closes";
        }
    client.advance(1s);
    return did;
}

// The permissions step: statuses read, a permission asked for, the system settings opened.
std::string setupPermissionsStep(SimulatedClient& client, std::uint32_t argument)
{
    constexpr const char* permissions = "SetupAssistantWebAssets/src/entries/setup-permissions";
    auto page = findPage(client, permissions);
    if (!page) {
        client.delegate->presentSetupAssistantWindowFromDelegate();
        client.advance(200ms);
        page = findPage(client, permissions);
    }
    if (!page)
        return "no permissions step shows";
    static const std::vector<std::string> kinds{"microphone", "accessibility", "screen_recording", "unknown"};
    const auto& kind = pickOf(kinds, argument);
    if (kind == "accessibility")
        client.platform->accessibility->setTrusted((argument >> 3) % 2);
    const std::vector<std::string> flow{R"({"name":"requestPermissionStatus"})",
                                        R"({"name":"requestPermission","payload":{"kind":")" + kind + R"("}})",
                                        R"({"name":"openSystemSettings","payload":{"kind":")" + kind + R"("}})",
                                        R"({"name":"requestPermissionStatus"})"};
    return "the permissions page posts " + postFlow(client, page, flow, argument) + " for " + kind;
}

// A suggestion the backend made shows in the proactive-suggestions panel, and the person accepts,
// rejects or dismisses it, or minimises or collapses the panel.
std::string ambientSuggestion(SimulatedClient& client, std::uint32_t argument)
{
    const auto id = fmt::format("sg-{}", (argument >> 20) % 3);
    static const std::vector<std::string> capabilities{"agent_task", "assistant_session", "conversation"};
    const auto& capability = pickOf(capabilities, argument >> 8);
    sendFrame(client, fmt::format(R"({{"event_type":"ambient_suggestion_created","suggestion":{{"suggestion_id":"{}",)"
                                  R"("created_at":"2026-01-01T10:00:00Z","content_fingerprint":"f-{}","app_name":"Notes",)"
                                  R"("window_title":"Draft","capability":"{}","suggestion_type":"follow_up","title":"Try this",)"
                                  R"("summary":"A summary","instruction":"Summarise","context_text":"text","confidence":0.8,)"
                                  R"("outcome":"suggested","auto_execute_eligible":false}}}})",
                                  id, id, capability));
    client.advance(200ms);
    const auto page = findPage(client, "AmbientSuggestionsPanelAssets");
    if (!page)
        return "a " + capability + " suggestion comes, no panel shows";
    static const std::vector<std::vector<std::string>> flows{
        {R"({"type":"ambientPanelReady"})", R"({"type":"acceptSuggestion","suggestionId":"@id@"})"},
        {R"({"type":"ambientPanelReady"})", R"({"type":"rejectSuggestion","suggestionId":"@id@"})"},
        {R"({"type":"ambientPanelReady"})", R"({"type":"dismissPanel"})"},
        {R"({"type":"ambientPanelReady"})", R"({"type":"toggleCollapsePanel","compactSize":{"width":220,"height":64}})",
         R"({"type":"requestResize","width":380,"height":300})", R"({"type":"toggleCollapsePanel"})", R"({"type":"minimizePanel"})"},
        {R"({"type":"ambientRuntimeChanged"})", R"({"type":"acceptSuggestion","suggestionId":"sg-unknown"})"},
    };
    auto flow = pickOf(flows, argument);
    for (auto& text : flow)
        if (const auto at = text.find("@id@"); at != std::string::npos)
            text.replace(at, 4, id);
    return "a " + capability + " suggestion shows, the panel posts " + postFlow(client, page, flow, argument);
}

// The power-user guide opened from the settings' home, shown, and dismissed or closed.
std::string powerUserGuide(SimulatedClient& client, std::uint32_t argument)
{
    auto guide = findPage(client, "PowerUserGuidePanelAssets");
    if (!guide) {
        if (const auto settings = pageOf(client, "SettingsWebAssets", "Settings"))
            postFromPage(*settings, {{"type", "openPowerUserGuide"}, {"requestId", "sim-guide"}});
        client.advance(200ms);
        guide = findPage(client, "PowerUserGuidePanelAssets");
    }
    if (!guide)
        return "no power-user guide opens";
    std::vector<std::string> flow{R"({"type":"rendererReady"})", R"({"type":"rendererReady"})"};
    if (argument % 3 == 0)
        flow.emplace_back(R"({"type":"dismiss"})");
    auto did = "the guide posts " + postFlow(client, guide, flow, argument);
    if (argument % 3 == 1)
        if (const auto window = windowOf(client, *guide)) {
            window->performClose();
            did += ", then its window closes";
        }
    return did;
}

// A problem report from the status menu: the backend bundles the logs (or fails, or is late) and
// the report's mail and folder open.
std::string problemReport(SimulatedClient& client, std::uint32_t argument)
{
    static const std::vector<std::pair<const char*, ScriptedAnswer>> answers{
        {"bundles the logs", ScriptedAnswer::json(200, R"({"bundlePath":"/tmp/nuvlo-report","issueUrl":"https://example.com/issues/new",)"
                                                       R"("logExcerptAvailable":true})")},
        {"fails", ScriptedAnswer::json(500, SimulatedClient::secretEchoingError())},
        {"answers late", ScriptedAnswer::json(200, R"({"bundlePath":"/tmp/nuvlo-report","issueUrl":"https://example.com/issues/new",)"
                                                   R"("logExcerptAvailable":false})").after(12s)},
        {"answers without a bundle", ScriptedAnswer::json(200, R"({"issueUrl":"https://example.com/issues/new"})")},
    };
    const auto& [how, answer] = pickOf(answers, argument);
    client.misbehaveOnce("POST", "/diagnostics/problem-report", answer);
    const auto& manager = client.delegate->statusBarManager;
    if (!manager || !manager->statusBarItem.statusMenu)
        return "no status menu";
    const char* title = (argument >> 2) % 2 ? "Report a Problem on GitHub" : "Report a Problem…";
    for (const auto& item : manager->statusBarItem.statusMenu->items())
        if (item.title.starts_with(title) && item.isEnabled && item.action) {
            const auto action = item.action;
            action();
            client.advance(2s);
            return fmt::format("chose \"{}\", the backend {}", item.title, how);
        }
    return "no problem report to choose";
}

// The browser hands back callback addresses through the get-URL Apple event: a sign-in with its
// lifetime, a chat workspace's refusal or its code, several at once, or an event without a URL.
std::string callbackAppleEvent(SimulatedClient& client, std::uint32_t argument)
{
    const auto& secrets = SimulatedClient::plantedSecrets();
    const std::vector<std::optional<boost::json::value>> objects{
        boost::json::value("nuvlo://auth/callback?access_token=" + secrets[3] + "&refresh_token=" + secrets[2] + "&expires_in=900"),
        boost::json::value("nuvlo://mcp/slack_oauth_callback?error=access_denied&error_description=denied&state=state-1"),
        boost::json::value("nuvlo://mcp/slack_oauth_callback?state=state-1"),
        boost::json::value("nuvlo://mcp/connection_complete"),
        boost::json::value("nuvlo://elsewhere/path?token=" + secrets[6]),
        boost::json::value(42),
        std::nullopt,
    };
    const auto at = argument % objects.size();
    client.platform->application->receiveAppleEvent({"GURL", "GURL", objects[at]});
    client.advance(100ms);
    if ((argument >> 4) % 3 == 0) {
        client.delegate->applicationOpenURLs({});
        client.delegate->applicationOpenURLs({"nuvlo://mcp/connection_complete?status=success&connection_id=conn-2",
                                              "nuvlo://auth/callback?refresh_token=" + secrets[2]});
        client.advance(100ms);
        return fmt::format("the get-URL event {} arrives, then none and two addresses at once", at);
    }
    return fmt::format("the get-URL event {} arrives", at);
}

// The setup assistant left pending: the client's reminder toast, once a launch, resumed, put off
// or declined.
std::string setupResumeToast(SimulatedClient& client, std::uint32_t argument)
{
    // Its window shows once the page is ready: the page is looked for among all pages.
    const auto find = [&client] {
        for (auto& page : client.platform->webViews->webViews())
            if (page->url() && SimulatedClient::pageName(*page).starts_with("SetupAssistantResumeToastAssets"))
                return page;
        return std::shared_ptr<platform::headless::HeadlessWebView>();
    };
    auto toast = find();
    if (!toast) {
        client.misbehaveOnce("GET", "/setup-assistant/state",
                             ScriptedAnswer::json(200, R"({"state":{"pending_setup_assistant":true,"reminder_dismissed":false}})"));
        client.delegate->presentSetupAssistantResumeToastIfPendingFromDelegate();
        client.advance(300ms);
        toast = find();
    }
    if (!toast)
        return "no resume toast shows";
    static const std::vector<std::string> answers{"resume", "remindLater", "dontRemind"};
    const std::vector<std::string> flow{R"({"type":"rendererReady","protocolVersion":1})",
                                        R"({"type":"requestResize","protocolVersion":1,"width":320,"height":120})",
                                        R"({"type":")" + pickOf(answers, argument) + R"(","protocolVersion":1})"};
    return "the resume toast posts " + postFlow(client, toast, flow, argument);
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
                {"the board's surfaces and tabs", 1, boardSurfacesAndTabs},
                {"a conversation streams into its window", 2, conversationStreams},
                {"the setup assistant's steps", 2, setupAssistantSteps},
                {"the setup assistant's permissions step", 1, setupPermissionsStep},
                {"a proactive suggestion accepted, rejected or dismissed", 1, ambientSuggestion},
                {"the power-user guide", 1, powerUserGuide},
                {"a problem report", 1, problemReport},
                {"a callback address by Apple event", 1, callbackAppleEvent},
                {"the setup assistant's resume toast", 1, setupResumeToast},
            },
            {
                {"an ended writing-assistant session shows nothing again", false, std::chrono::seconds(0),
                 endedSessionsShowNothingAgain},
                {"a closed writing assistant lets go of its window and page", false, std::chrono::seconds(1),
                 closedAssistantLetsGoOfItsWindow},
            }};
}

} // namespace nuvlo::simulation
