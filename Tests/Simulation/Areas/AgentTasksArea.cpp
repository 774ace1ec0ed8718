// An agent task's life: its capture (the status menu's panel, typed or spoken, with files), the
// backend's stream, steps, checkpoints and result for it, the result widget's page (close,
// minimise, detach, follow-ups, cancel), the previews and files opened from it, the writing
// assistant's output history and the skills' reconciliation workspace.
#include <boost/asio/post.hpp>
#include <boost/json/serialize.hpp>
#include <fmt/format.h>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWebView.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskResultFollowUpCapture.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Window.h"
#include "Settings/ReasoningMemory/ReconciliationWorkspaceLauncher.h"
#include "Simulation/CatalogueSteps.h"
#include "Simulation/SimulationArea.h"

namespace nuvlo::simulation {

namespace agent {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using Widget = AgentTaskResultWidgetController;
using Command = AgentTaskResultPendingWebCommand;

constexpr std::string_view processAudioPath = "/api/v1/agent-tasks/process-audio";
constexpr std::string_view processTextPath = "/api/v1/agent-tasks/process";

std::shared_ptr<platform::headless::HeadlessWebView> headless(const std::shared_ptr<platform::WebView>& view)
{
    return std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(view);
}

// The widget's page, when a widget is up.
std::shared_ptr<platform::headless::HeadlessWebView> widgetPage()
{
    const auto widget = Widget::shared();
    const auto& host = widget ? widget->webView() : nullptr;
    return host ? headless(host->webView()) : nullptr;
}

// The first argument of every call of `function` the page was given, in order.
std::vector<boost::json::object> callsOf(const platform::headless::HeadlessWebView& page, std::string_view function)
{
    std::vector<boost::json::object> found;
    const auto prefix = fmt::format("window.nuvloAgentTask.{}(", function);
    for (const auto& evaluation : page.pendingEvaluations())
        if (evaluation.script.starts_with(prefix))
            if (const auto* first = evaluation.arguments.if_contains("arg0"); first && first->is_object())
                found.push_back(first->get_object());
    return found;
}

bool names(const boost::json::object& call, const std::string& agentTaskId)
{
    const auto* id = call.if_contains("agentTaskId");
    return id && id->is_string() && id->get_string() == agentTaskId;
}

// The tasks the widget shows as submitted and processing: its first, the ones it was told to
// register and the ones it holds for its page.
std::vector<std::string> tasksShownProcessing(const Widget& widget)
{
    std::vector<std::string> ids;
    const auto& host = widget.webView();
    if (!host)
        return ids;
    if (host->initialAgentTaskId && host->initiallyProcessing)
        ids.push_back(*host->initialAgentTaskId);
    for (const auto& command : widget.pendingWebCommands())
        if (const auto* registered = std::get_if<Command::Register>(&command.command))
            ids.push_back(registered->agentTaskId);
    if (const auto page = headless(host->webView()))
        for (const auto& call : callsOf(*page, "onRegisterNewAgent"))
            if (const auto* id = call.if_contains("agentTaskId"); id && id->is_string())
                ids.emplace_back(id->get_string());
    return ids;
}

// Whether the widget holds `agentTaskId`: built for it, holding it for its page, or told to show it.
bool widgetHolds(const Widget& widget, const std::string& agentTaskId)
{
    const auto& host = widget.webView();
    if (!host)
        return false;
    if (host->initialAgentTaskId == agentTaskId)
        return true;
    for (const auto& command : widget.pendingWebCommands()) {
        if (const auto* registered = std::get_if<Command::Register>(&command.command); registered && registered->agentTaskId == agentTaskId)
            return true;
        if (const auto* shown = std::get_if<Command::ShowExisting>(&command.command); shown && shown->agentTaskId == agentTaskId)
            return true;
    }
    const auto page = headless(host->webView());
    if (!page)
        return false;
    for (const auto& call : callsOf(*page, "onRegisterNewAgent"))
        if (names(call, agentTaskId))
            return true;
    for (const auto& evaluation : page->pendingEvaluations())
        if (evaluation.script.starts_with("window.nuvloAgentTask.showExistingAgentTask("))
            if (const auto* first = evaluation.arguments.if_contains("arg0"); first && *first == agentTaskId.c_str())
                return true;
    return false;
}

// Notes every task the widget shows processing that it did not before, as submitted in this step.
void noteSubmitted(SimulatedClient& client, const std::vector<std::string>& before)
{
    const auto widget = Widget::shared();
    if (!widget || !widget->webView())
        return;
    for (const auto& id : tasksShownProcessing(*widget))
        if (std::ranges::find(before, id) == before.end())
            client.changes.submittedTasks.push_back({id, widget->webView()->webView(), client.changes.step});
}

std::vector<std::string> shownBefore()
{
    const auto widget = Widget::shared();
    return widget ? tasksShownProcessing(*widget) : std::vector<std::string>{};
}

// The backend's frames of one task's life, from its progress to its result, with time between.
std::string streamTask(SimulatedClient& client, const std::string& agentTaskId, std::uint32_t argument)
{
    static const std::vector<std::string> frames{
        R"({"event_type":"agent_task_progress","agent_task_id":"@id@","operation":"agent_task","stage":"planning","message":"Planning"})",
        R"({"event_type":"workflow_plan_ready","agent_task_id":"@id@","todo_count":2})",
        R"({"event_type":"dynamic_step_added","agent_task_id":"@id@","todo_id":"todo-@id@","step_id":"s1","description":"Look it up","status":"in_progress"})",
        R"({"event_type":"collaborative_checkpoint_request","agent_task_id":"@id@","checkpoint_id":"c-@id@","question":"Go on?"})",
        R"({"event_type":"checkpoint_resumed","agent_task_id":"@id@","checkpoint_id":"c-@id@"})",
        R"({"event_type":"agent_task_streaming","agent_task_id":"@id@","operation":"agent_task","token":"Done","partial_result":"Done","stage":"generating"})",
        R"({"event_type":"agent_task_streaming_complete","agent_task_id":"@id@","operation":"agent_task","final_result":"Done."})",
        R"({"event_type":"agent_task_result","agent_task_id":"@id@","root_task_id":"@id@","operation":"agent_task","success":@ok@,"result":"Done.","message":"Done."})",
    };
    // Some lives end early: the backend stops after a checkpoint or a step.
    const auto sent = 3 + (argument >> 20) % (frames.size() - 2);
    for (std::size_t index = 0; index < sent; ++index) {
        auto text = frames[index];
        for (auto at = text.find("@id@"); at != std::string::npos; at = text.find("@id@", at))
            text.replace(at, 4, agentTaskId);
        if (const auto at = text.find("@ok@"); at != std::string::npos)
            text.replace(at, 4, (argument >> 24) % 3 ? "true" : "false");
        client.backend->sendToSockets({false, text});
        client.advance(std::chrono::milliseconds(20 + (argument >> (index % 8)) % 200));
    }
    return fmt::format(", the backend sends {} of its task's frames", sent);
}

// The capture panel from the status menu, with its page ready.
std::shared_ptr<AgentTaskCaptureInputWindowController> openCapturePanel(SimulatedClient& client)
{
    // One showing already (hidden, or minimised) is the one the menu would bring.
    auto controller = AgentTaskCaptureInputWindowController::activeController().lock();
    if (!controller || !controller->isShowing()) {
        pageOf(client, "AgentTaskCaptureInputWebAssets", "Open Tesmar");
        controller = AgentTaskCaptureInputWindowController::activeController().lock();
    }
    if (!controller || !controller->hostWebView() || !controller->viewModel)
        return nullptr;
    if (const auto page = headless(controller->hostWebView()->webView()); page && page->url())
        postFromPage(*page, {{"type", "captureInputReady"}});
    client.advance(100ms);
    // The panel may have ended meanwhile (its microphone refused, its page closed it).
    return controller->hostWebView() ? controller : nullptr;
}

std::string captureTask(SimulatedClient& client, std::uint32_t argument)
{
    const auto before = shownBefore();
    const auto controller = openCapturePanel(client);
    if (!controller)
        return "no capture panel stays open (its microphone refused it, or the menu is gone)";
    const auto page = headless(controller->hostWebView()->webView());
    const auto say = [&](boost::json::object body) {
        if (page && page->url())
            postFromPage(*page, body);
    };
    std::string did = "the capture panel opens";
    // What the panel's page says while the person works in it.
    const auto reference = (client.home.path() / "Desktop/note.txt").string();
    const std::vector<boost::json::object> chatter{
        {{"type", "requestSnapshot"}},
        {{"type", "requestCaptureResize"}, {"width", 320}, {"height", 260 + argument % 400}},
        {{"type", "captureHeaderExtent"}, {"height", 40}},
        {{"type", "toggleWindowCollapse"}, {"collapsed", (argument >> 9) % 2 == 0}},
        {{"type", "setSelectedModel"}, {"modelId", "m-1"}},
        {{"type", "showNativeModelPicker"},
         {"models", boost::json::array{boost::json::object{{"id", "m-1"}, {"displayName", "One"}, {"category", "api"}},
                                       boost::json::object{{"id", "m-2"}, {"displayName", "Two"}, {"category", "local"}}}},
         {"selectedModelId", "m-1"},
         {"anchorRect", boost::json::object{{"x", 10}, {"y", 10}, {"width", 40}, {"height", 20}}}},
        {{"type", "filesDropped"}, {"paths", boost::json::array{reference}}},
        {{"type", "openReferencePath"}, {"path", reference}},
        {{"type", "removeReferencePath"}, {"index", 0}},
        {{"type", "setDraggingOver"}, {"isDraggingOver", true}},
        {{"type", "savePastedImages"}, {"dataUrls", boost::json::array{"data:image/png;base64,iVBORw0KGgo="}}},
        {{"type", "pickReferenceFiles"}},
        {{"type", "enterVoiceMode"}},
        {{"type", "showHistory"}},
    };
    for (std::uint32_t said = 0; said < 1 + (argument >> 22) % 4; ++said)
        say(pickOf(chatter, (argument >> (said * 4)) + said));
    if ((argument >> 3) % 2) {
        const auto& files = SimulatedClient::droppableFiles();
        boost::json::array paths{(client.home.path() / pickOf(files, argument >> 5)).string()};
        say({{"type", "filesDropped"}, {"paths", paths}});
        did += ", a file is dropped on it";
    }
    switch (argument % 4) {
    case 0:
        say({{"type", "enterTextEntryMode"}});
        say({{"type", "updateTextDraft"}, {"text", "Book a"}});
        say({{"type", "submitTextPrompt"}, {"text", "Book a table"}, {"modelId", "m-1"}});
        did += ", a typed request is submitted";
        break;
    case 1:
        deliverMicrophone(client, 3 + (argument >> 8) % 5);
        if (const auto model = controller->viewModel)
            model->finishCapture();
        did += ", a spoken request ends at its hot key";
        break;
    case 2:
        if (const auto model = controller->viewModel)
            model->finishCapture();
        did += ", a spoken request ends before any audio";
        break;
    default:
        say({{"type", "cancelCapture"}});
        did += ", the capture is cancelled";
        break;
    }
    client.advance(400ms);
    if (const auto widget = Widget::shared(); widget && widget->webView())
        if (const auto result = widgetPage(); result && result->url())
            postFromPage(*result, {{"type", "resultWidgetReady"}});
    client.advance(std::chrono::milliseconds(300 + (argument >> 12) % 1'200));
    noteSubmitted(client, before);
    const auto& submitted = client.changes.submittedTasks;
    if (!submitted.empty() && submitted.back().step == client.changes.step && (argument >> 16) % 2)
        did += streamTask(client, submitted.back().id, argument);
    return did;
}

// A widget to act on: the open one, else the history the capture panel's button opens.
std::shared_ptr<Widget> someWidget(SimulatedClient& client)
{
    if (auto widget = Widget::shared(); widget && widget->panel() && !widget->panel()->isClosed())
        return widget;
    Widget::showStandaloneHistory(std::nullopt);
    client.advance(100ms);
    if (const auto page = widgetPage(); page && page->url())
        postFromPage(*page, {{"type", "resultWidgetReady"}});
    client.advance(100ms);
    return Widget::shared();
}

// The widget's page asks to close or minimise, and a task is routed to the widget before, in the
// same turn or on the next one: the task must end on screen.
std::string widgetEndsAroundARequest(SimulatedClient& client, std::uint32_t argument)
{
    const auto widget = someWidget(client);
    const auto page = widgetPage();
    if (!widget || !page || !page->url())
        return "no result widget opens";
    const auto id = fmt::format("task-{}", argument % 3);
    const auto request = [id] { AgentTaskResultPresentationRouter::showExistingAgentTask(id); };
    static const std::array<const char*, 4> endings{"closeWidget", "minimizeWidget", "Command-W", "its close button"};
    const auto* ending = endings[(argument >> 2) % 4];
    const auto when = (argument >> 5) % 3;
    if (when == 0)
        boost::asio::post(runtime::Runtime::current().mainExecutor(), request);
    const auto panel = widget->panel();
    switch ((argument >> 2) % 4) {
    case 0:
    case 1:
        postFromPage(*page, {{"type", ending}});
        break;
    case 2:
        // The person clicks the widget first: Command-W goes to the key window.
        panel->makeKeyAndOrderFront();
        client.platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                     .charactersIgnoringModifiers = "w", .windowNumber = panel->windowNumber()});
        break;
    default:
        panel->performClose();
        break;
    }
    // Command-W may go to another window's key capture (a shortcut being recorded takes it).
    if ((argument >> 2) % 4 == 0 || (argument >> 2) % 4 == 3)
        client.changes.windowsClosed.push_back({panel, client.changes.step});
    if (when == 2)
        client.advance(10ms);
    if (when != 0)
        request();
    client.changes.askedTask = PersonsChanges::AskedTask{id, client.changes.step};
    client.advance(300ms);
    static const std::array<const char*, 3> whens{"queued before", "in the same turn", "on the next turn"};
    return fmt::format("the result widget is closed or minimised by {} and {} is routed to it {}", ending, id, whens[when]);
}

// A follow-up from the widget's page: spoken, stopped before any audio, stopped at once or
// cancelled; or another of the page's requests for its task.
std::string widgetPageActs(SimulatedClient& client, std::uint32_t argument)
{
    const auto widget = someWidget(client);
    const auto page = widgetPage();
    if (!widget || !page || !page->url())
        return "no result widget opens";
    const auto root = fmt::format("task-{}", (argument >> 4) % 3);
    const auto say = [&](boost::json::object body) { postFromPage(*page, body); };
    const auto before = shownBefore();
    std::string did;
    switch (argument % 8) {
    case 0:
    case 1:
    case 2: {
        say({{"type", "startFollowUpCapture"}, {"rootTaskId", root}, {"previousTaskId", root}});
        const auto variant = argument % 8;
        if (variant == 0) {
            client.advance(100ms);
            deliverMicrophone(client, 3 + (argument >> 8) % 4);
        } else if (variant == 1) {
            client.advance(50ms);
        }
        say({{"type", (argument >> 7) % 5 ? "stopFollowUpCapture" : "cancelFollowUpCapture"}});
        client.advance(1500ms);
        noteSubmitted(client, before);
        static const std::array<const char*, 3> how{"with audio", "before any audio", "in the turn it started"};
        did = fmt::format("a follow-up of {} is stopped {}", root, how[variant]);
        break;
    }
    case 3:
        say({{"type", "openDetachedAgentTask"}, {"rootTaskId", root}});
        client.advance(200ms);
        if ((argument >> 9) % 2) {
            DetachedAgentTaskWindowManager::shared().close(root);
            did = fmt::format("{} is detached into a window of its own, which closes", root);
        } else {
            did = fmt::format("{} is detached into a window of its own", root);
        }
        break;
    case 4:
        say({{"type", "cancelRunningAgentTask"}, {"agentTaskId", root}});
        say({{"type", "reportAgentTaskCancellationStage"}, {"agentTaskId", root}, {"stage", "requested"}});
        client.advance(500ms);
        did = fmt::format("the page cancels {}", root);
        break;
    case 5: {
        const auto approval = fmt::format(R"({{"event_type":"execution_approval_request","approval_id":"a-{0}","command":"ls","agent_task_id":"{0}"}})", root);
        client.backend->sendToSockets({false, approval});
        client.advance(100ms);
        const auto requestId = fmt::format("auto-{}", argument % 97);
        say({{"type", "setTaskAutoApprove"}, {"requestId", requestId}, {"rootTaskId", root}, {"enabled", (argument >> 9) % 2 == 0}});
        client.advance(100ms);
        say({{"type", "confirmTaskAutoApprove"}, {"requestId", requestId}, {"allow", (argument >> 10) % 2 == 0}});
        client.advance(500ms);
        did = fmt::format("the backend asks to approve a command of {}, the page answers", root);
        break;
    }
    case 6:
        say({{"type", "agentStatusChanged"}, {"agentTaskId", root}, {"isProcessing", true}, {"supportsFollowUp", true}});
        say({{"type", "requestResize"}, {"width", 420 + argument % 300}, {"height", 300 + argument % 500}, {"resizeIntent", "expand"}});
        say({{"type", "agentStatusChanged"}, {"agentTaskId", root}, {"isProcessing", false}, {"isTerminal", true}, {"hasResult", true}});
        client.advance(200ms);
        did = fmt::format("the page expands for {} and tells it completed", root);
        break;
    default:
        say({{"type", "startNewAgentTaskCapture"}, {"preGeneratedId", fmt::format("new-{}", argument % 5)}});
        client.advance(200ms);
        did = "the page asks for a new task's capture";
        break;
    }
    return "the result page: " + did;
}

// The previews and files the result page opens: files under the home and outside it, a folder, a
// local web preview; its window closed while it loads, or by its page.
std::string previewFromResult(SimulatedClient& client, std::uint32_t argument)
{
    const auto widget = someWidget(client);
    const auto page = widgetPage();
    if (!widget || !page || !page->url())
        return "no result widget opens";
    static const std::vector<std::string> paths{"Desktop/note.txt", "Desktop/photo.png", "Desktop/a folder",
                                                "Desktop/gone.m4a", "/etc/hostname", "../../etc/passwd"};
    const auto& named = pickOf(paths, argument);
    const auto path = named.starts_with("/") || named.starts_with("..") ? named : (client.home.path() / named).string();
    const auto say = [&](boost::json::object body) { postFromPage(*page, body); };
    const auto windowsBefore = client.platform->windows->windows().size();
    std::string did;
    switch ((argument >> 4) % 6) {
    case 0:
        say({{"type", "openFilePreviewWindow"}, {"path", path}, {"agentTaskId", "task-0"}, {"rootTaskId", "task-0"}});
        did = "opens a preview window of " + named;
        break;
    case 1: {
        const bool server = (argument >> 7) % 2;
        say({{"type", "openLocalWebPreview"}, {"mode", server ? "devServer" : "static"},
             {"targetUrl", server ? "http://127.0.0.1:5173/" : "file://" + path}, {"artifactId", "art-1"},
             {"agentTaskId", "task-0"}, {"rootTaskId", "task-0"}, {"displayName", "Preview"}});
        did = std::string("opens a local web preview of ") + (server ? "a dev server" : named);
        break;
    }
    case 2:
        say({{"type", "previewFile"}, {"requestId", fmt::format("p-{}", argument % 9)}, {"path", path}});
        say({{"type", "checkFilePreviewAvailability"}, {"requestId", "avail-1"}, {"paths", boost::json::array{path, "/nope"}}});
        did = "previews " + named + " inline";
        break;
    case 3:
        say({{"type", "openFile"}, {"path", path}});
        did = "opens the file " + named;
        break;
    case 4:
        say({{"type", "openContainingFolder"}, {"path", path}});
        did = "reveals " + named;
        break;
    default: {
        static const std::vector<std::string> urls{"https://example.com/a", "http://localhost:3000/", "file:///etc/passwd",
                                                   "javascript:alert(1)", "mailto:a@example.com", "nuvlo://callback?x=1"};
        const auto& url = pickOf(urls, argument >> 8);
        say({{"type", "openExternalUrl"}, {"url", url}});
        did = "opens the link " + url;
        break;
    }
    }
    // The preview window closes while its page loads, or its page closes it once loaded.
    const auto windows = client.platform->windows->windows();
    if (windows.size() > windowsBefore && (argument >> 10) % 3 != 2) {
        const auto& opened = windows.back();
        client.changes.windowsClosed.push_back({opened, client.changes.step});
        if ((argument >> 10) % 3 == 0) {
            opened->performClose();
            did += ", whose window closes while it loads";
        } else {
            client.advance(300ms);
            static const std::vector<boost::json::object> asks{
                {{"type", "filePreviewChromeHeight"}, {"height", 90}},
                {{"type", "previewFile"}, {"requestId", "p-own"}, {"path", "Desktop/note.txt"}},
                {{"type", "clearFilePreview"}, {"requestId", "p-own"}},
                {{"type", "previewServerSessionStarted"}},
                {{"type", "previewServerSessionDenied"}},
                {{"type", "getConsoleEvidence"}},
                {{"type", "openExternalUrl"}, {"url", "https://example.com/p"}},
                {{"type", "minimizeWidget"}},
            };
            for (const auto& view : opened->webViews())
                if (const auto preview = headless(view); preview && preview->url()) {
                    postFromPage(*preview, {{"type", "rendererReady"}});
                    postFromPage(*preview, pickOf(asks, argument >> 12));
                    postFromPage(*preview, {{"type", "previewWindowWillClose"}});
                }
            client.advance(200ms);
            opened->performClose();
            did += ", whose window closes once loaded";
        }
    }
    client.advance(300ms);
    return "the result page " + did;
}

// The newest loaded page of that entry, shown yet or not (a window may show once its page drew).
std::shared_ptr<platform::headless::HeadlessWebView> loadedPage(SimulatedClient& client, std::string_view entry)
{
    std::shared_ptr<platform::headless::HeadlessWebView> found;
    for (const auto& view : client.platform->webViews->webViews())
        if (auto page = headless(view); page && page->url() && SimulatedClient::pageName(*page).find(entry) != std::string::npos)
            found = page;
    return found;
}

// The writing assistant's history window, opened from its page, and what its page asks.
std::string outputHistory(SimulatedClient& client, std::uint32_t argument)
{
    const auto assistant = pageOf(client, "AssistantSessionWebAssets", "Open Vask");
    if (!assistant)
        return "no writing assistant opens";
    postFromPage(*assistant, {{"type", "openHistory"}});
    client.advance(300ms);
    const auto history = loadedPage(client, "assistant-output-history");
    if (!history)
        return "the writing assistant asks for its history, which does not open";
    postFromPage(*history, {{"type", "historyWidgetReady"}});
    client.advance(200ms);
    static const std::vector<boost::json::object> asks{
        {{"type", "copyHistoryMarkdown"}, {"content", "# Short"}},
        {{"type", "copyHistoryRichText"}, {"content", "**Short**"}},
        {{"type", "refineFromHistory"}, {"assistantOutputId", 7}, {"input", "typed"}},
        {{"type", "refineFromHistory"}, {"assistantOutputId", 7.5}, {"input", "voice"}},
        {{"type", "openHistoryExternalUrl"}, {"url", "https://example.com/h"}},
        {{"type", "toggleChromeCollapse"}, {"collapsed", true}},
        {{"type", "minimizeWindow"}},
        {{"type", "closeWindow"}},
    };
    const auto& ask = pickOf(asks, argument);
    postFromPage(*history, ask);
    client.advance(std::chrono::milliseconds(200 + (argument >> 4) % 1'000));
    return "the output history's page posts " + boost::json::serialize(ask);
}

// The skills' reconciliation workspace opens, its page acts, and it closes.
std::string reconciliationWorkspace(SimulatedClient& client, std::uint32_t argument)
{
    auto& launcher = ReconciliationWorkspaceLauncher::shared();
    launcher.open({});
    client.advance(300ms);
    const auto workspace = loadedPage(client, "skill-reconciliation-workspace");
    if (!workspace)
        return "the reconciliation workspace does not open";
    static const std::vector<const char*> actions{"collapse", "expand", "minimize", "close"};
    const auto* action = pickOf(actions, argument);
    postFromPage(*workspace, {{"action", action}});
    if ((argument >> 4) % 2)
        launcher.bringToFront();
    client.advance(300ms);
    return fmt::format("the reconciliation workspace opens and its page asks {}", action);
}

std::optional<std::string> submittedTasksAreSentOrFail(SimulatedClient& client)
{
    auto& submitted = client.changes.submittedTasks;
    std::erase_if(submitted, [&](const auto& task) { return task.step != client.changes.step; });
    if (submitted.empty())
        return std::nullopt;
    const auto requests = client.backend->requests();
    for (const auto& task : submitted) {
        const bool sent = std::ranges::any_of(requests, [&](const testing::RecordedRequest& request) {
            return (request.path == processAudioPath || request.path == processTextPath) &&
                   request.body.find(task.id) != std::string::npos;
        });
        const auto page = headless(task.page.lock());
        const bool told = page && std::ranges::any_of(callsOf(*page, "onProvisionalTaskFailed"),
                                                      [&](const auto& call) { return names(call, task.id); });
        if (!sent && !told)
            return fmt::format("the result page shows task {} as submitted, but it never reached the backend and the page "
                               "was not told it failed",
                               task.id);
    }
    return std::nullopt;
}

std::optional<std::string> closedWindowsAreClosed(SimulatedClient& client)
{
    auto& closed = client.changes.windowsClosed;
    std::erase_if(closed, [&](const auto& entry) { return entry.step != client.changes.step; });
    for (const auto& entry : closed)
        if (const auto window = entry.window.lock(); window && !window->isClosed())
            return fmt::format("{} was closed by the person, but it is still open{}", windowName(*window),
                               window->isVisible() ? "" : " (hidden)");
    return std::nullopt;
}

std::optional<std::string> askedTaskEndsOnScreen(SimulatedClient& client)
{
    const auto& asked = client.changes.askedTask;
    if (!asked || asked->step != client.changes.step)
        return std::nullopt;
    // The board's task surface takes routed tasks in the widget's place while it is active.
    if (AgentTaskResultPresentationCoordinator::shared().boardTarget())
        return std::nullopt;
    const auto widget = Widget::shared();
    const auto& panel = widget ? widget->panel() : nullptr;
    if (!panel || panel->isClosed() || !panel->isVisible() || panel->isMiniaturized())
        return fmt::format("task {} was routed to the result widget, but no widget shows on screen", asked->id);
    if (!widgetHolds(*widget, asked->id))
        return fmt::format("task {} was routed to the result widget, but the widget on screen does not hold it", asked->id);
    return std::nullopt;
}

void seed(SimulatedClient& client)
{
    client.scriptUsual("POST", std::string(processTextPath), ScriptedAnswer::json(200, R"({"status":"processing"})"));
    client.scriptUsual("POST", std::string(processAudioPath), ScriptedAnswer::json(200, R"({"status":"processing"})"));
    client.scriptUsual("POST", "/api/v1/agent-tasks/sessions/{id}/cancel", ScriptedAnswer::json(200, R"({"status":"cancelled"})"));
    client.scriptUsual("POST", "/api/v1/voice-listener/stop-agent-task-capture", ScriptedAnswer::json(200, R"({"status":"ok"})"));
}

} // namespace
} // namespace agent

Area agentTasksArea()
{
    return {"agent tasks",
            agent::seed,
            {
                {"an agent task from its capture", 4, agent::captureTask},
                {"the result widget closes or minimises around a routed task", 2, agent::widgetEndsAroundARequest},
                {"the result page acts on its tasks", 4, agent::widgetPageActs},
                {"a preview or file opened from a result", 2, agent::previewFromResult},
                {"the writing assistant's output history", 1, agent::outputHistory},
                {"the reconciliation workspace", 1, agent::reconciliationWorkspace},
            },
            {
                {"a submitted task reaches the backend or fails visibly", false, std::chrono::seconds(0),
                 agent::submittedTasksAreSentOrFail},
                {"a routed task ends on screen", false, std::chrono::seconds(0), agent::askedTaskEndsOnScreen},
                {"a window the person closed is closed", false, std::chrono::seconds(0), agent::closedWindowsAreClosed},
            }};
}

} // namespace nuvlo::simulation
