// The writing assistant's window and its output history: the page's ready handshake, the size
// the window takes on the screen, the setup assistant's report, closing while recording, the
// model menu, and resuming a past output from the history panel.
#include <fstream>
#include <functional>

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "App/AssistantOutputHistory/AssistantOutputHistoryWebView.h"
#include "App/AssistantOutputHistory/AssistantOutputHistoryWindowController.h"
#include "App/AssistantSession/AssistantSessionTest.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Popover.h"
#include "Support/Windows/ModelPickerMenu.h"
#include "Platform/Window.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Support/PageSizeRequests.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/PageWindowHost.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Status = AssistantSessionStatus;
using Window = AssistantSessionWindowController;
using History = AssistantOutputHistoryWindowController;

class AssistantSessionWindow : public AssistantSessionTest {
protected:
    AssistantSessionWindow()
    {
        run(client().updatePortAndCheckStatus());
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 900}}}});
        for (const auto* page : {"assistant-session.html", "assistant-output-history.html"}) {
            fs::create_directories(entries());
            std::ofstream(entries() / page) << "<html></html>";
        }
    }

    fs::path entries() const { return *platform->mainBundle->resourcePath() / "AssistantSessionWebAssets/src/entries"; }
    static std::shared_ptr<platform::headless::HeadlessWebView> headless(const std::shared_ptr<platform::WebView>& view)
    {
        return std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(view);
    }
    void post(const std::shared_ptr<platform::WebView>& view, const std::string& handler, const std::string& page,
              boost::json::object body, bool mainFrame = true)
    {
        headless(view)->postScriptMessage(handler, std::move(body), FileURL::fromPath((entries() / page).string()), mainFrame);
        env.settle();
    }
    void postToAssistant(const Window& window, boost::json::object body, bool mainFrame = true)
    {
        post(window.webView()->webView(), "assistantSessionBridge", "assistant-session.html", std::move(body), mainFrame);
    }
    void postToHistory(boost::json::object body, bool mainFrame = true)
    {
        post(History::sharedController()->webView()->webView(), "assistantOutputHistoryBridge",
             "assistant-output-history.html", std::move(body), mainFrame);
    }
    // The events handed to the page so far, as their types or whole, completed as they are read.
    std::vector<boost::json::value> takeEvents(const std::shared_ptr<platform::WebView>& view)
    {
        env.runUntilIdle();
        std::vector<boost::json::value> events;
        for (const auto& evaluation : headless(view)->pendingEvaluations()) {
            if (const auto* event = evaluation.arguments.if_contains("event"))
                events.push_back(*event);
            else if (const auto open = evaluation.script.find('('); open != std::string::npos)
                events.push_back(boost::json::parse(evaluation.script.substr(open + 1, evaluation.script.size() - open - 2)));
            headless(view)->completeEvaluation(evaluation.identifier, nullptr);
        }
        env.runUntilIdle();
        return events;
    }
    static std::vector<std::string> typesOf(const std::vector<boost::json::value>& events)
    {
        std::vector<std::string> types;
        for (const auto& event : events)
            types.emplace_back(event.at("type").as_string());
        return types;
    }
};

TEST_F(AssistantSessionWindow, OnlyTheCurrentProtocolsReadyReportGetsTheInitAndThenASnapshot)
{
    const auto window = Window::presentWindow(makeModel());
    const auto& view = window->webView()->webView();
    takeEvents(view);
    postToAssistant(*window, {{"type", "reactReady"}, {"protocolVersion", 2}});
    postToAssistant(*window, {{"type", "reactReady"}, {"protocolVersion", 1}}, false);
    auto types = typesOf(takeEvents(view));
    EXPECT_EQ(std::count(types.begin(), types.end(), "init"), 0);

    postToAssistant(*window, {{"type", "reactReady"}, {"protocolVersion", 1}});
    postToAssistant(*window, {{"type", "reactReady"}, {"protocolVersion", 1}});
    env.fastForwardBy(10s);
    types = typesOf(takeEvents(view));
    ASSERT_EQ(std::count(types.begin(), types.end(), "init"), 1);
    const auto init = std::find(types.begin(), types.end(), "init");
    ASSERT_NE(init + 1, types.end());
    EXPECT_EQ(*(init + 1), "snapshot");
}

TEST_F(AssistantSessionWindow, ResizingKeepsTheTopRightCornerWithinTheScreenAndAfterTheUser)
{
    const auto window = Window::presentWindow(makeModel());
    const auto& frame = [&] { return window->window()->frame(); };
    EXPECT_EQ(frame(), (platform::Rect{{1120, 742}, {300, 138}}));
    window->resizeWindow(400, 2000);
    EXPECT_EQ(frame(), (platform::Rect{{1020, 20}, {400, 860}}));

    window->window()->setFrame({{900, 300}, {500, 500}});
    window->resizeWindow(400, 2000);
    EXPECT_EQ(frame().size, (platform::Size{500, 500})) << "the user's size stays";
    window->resizeWindow(400, 300);
    EXPECT_EQ(frame(), (platform::Rect{{1000, 500}, {400, 300}}));
}

// A page's size is held to at least a point and to the visible frame less the margins, whatever
// number it sends: the window stays finite and on the screen.
TEST_F(AssistantSessionWindow, EveryPageSizeIsHeldWithinTheScreen)
{
    platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                                   {2, {{1440, 0}, {1920, 1080}}, {{1440, 40}, {1920, 1000}}}});
    const auto window = Window::presentWindow(makeModel());
    const auto frame = [&] { return window->window()->frame(); };
    for (const auto& [width, height] : pageSizeRequests()) {
        SCOPED_TRACE(json::write(width) + " x " + json::write(height));
        postToAssistant(*window, {{"type", "requestResize"}, {"width", width}, {"height", height}});
        EXPECT_TRUE(liesOnAScreen(frame(), platform->windows->screens())) << describeFrame(frame());
    }
    postToAssistant(*window, {{"type", "requestResize"}, {"width", -1e308}, {"height", 1e308}});
    EXPECT_EQ(frame().size, (platform::Size{1, 835}));
    postToAssistant(*window, {{"type", "requestResize"}, {"width", 320.5}, {"height", 180.75}});
    EXPECT_EQ(frame().size, (platform::Size{320.5, 180.75}));
}

TEST_F(AssistantSessionWindow, AFailingSetupAssistantSessionReportsOnce)
{
    backend->script("POST", "/assistant-sessions/start_from_text", {ScriptedAnswer::json(500, R"({"detail":"down"})")});
    std::vector<SetupAssistantSessionTerminalOutcome> outcomes;
    Window::showFromSetupAssistant("Summarise", std::nullopt, std::nullopt, std::nullopt, {},
                                   [&](SetupAssistantSessionTerminalOutcome outcome) { outcomes.push_back(outcome); }, &client());
    const auto model = Window::sharedController()->viewModel;
    EXPECT_EQ(model->detectedApplicationName.get(), "Setup Assistant");
    drive(2s);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, "failed");
    EXPECT_EQ(outcomes[0].errorMessage, model->errorMessage.get());
    EXPECT_TRUE(outcomes[0].errorMessage);
    model->publish(model->assistantSessionStatus, Status::running);
    model->publish(model->assistantSessionStatus, Status::completed);
    EXPECT_EQ(outcomes.size(), 1u);
}

// A window closed before its session's delayed start (the setup assistant's instruction, a past
// output's spoken refinement): the start never runs, so the closed session asks the backend
// nothing and takes no microphone.
TEST_F(AssistantSessionWindow, AWindowClosedBeforeItsSessionsStartStartsNothing)
{
    const std::vector<std::pair<std::string, std::function<void()>>> starts{
        {"setup assistant",
         [this] { Window::showFromSetupAssistant("Summarise", "Dear Bo", std::nullopt, std::nullopt, {}, {}, &client()); }},
        {"spoken refinement",
         [this] {
             AssistantSessionRehydrateResponse past;
             past.sessionId = "as-9";
             past.outputText = "Dear Bo,";
             Window::show(past, AssistantSessionRefinementInput::voice, &client());
         }},
    };
    for (const auto& [name, start] : starts) {
        start();
        const auto controller = Window::sharedController();
        ASSERT_TRUE(controller) << name;
        const auto session = controller->viewModel;
        const auto asked = backend->requests().size();
        controller->window()->performClose();
        drive(3s);
        for (auto at = asked; at < backend->requests().size(); ++at)
            EXPECT_FALSE(backend->requests()[at].path.starts_with("/assistant-sessions/"))
                << name << " asked " << backend->requests()[at].path;
        EXPECT_FALSE(session->isRecording.get()) << name;
        EXPECT_FALSE(session->isRefinementMode.get()) << name;
    }
}

TEST_F(AssistantSessionWindow, ClosingWhileRecordingUploadsNothing)
{
    const auto window = Window::presentWindow(makeModel());
    auto capture = model->audioCaptureService();
    StartedTask<void> start(capture->startRecording(std::string(AssistantSessionViewModel::flowContext)));
    speak();
    ASSERT_TRUE(start.done());
    ASSERT_TRUE(model->isRecording.get());
    window->window()->performClose();
    drive();
    EXPECT_FALSE(model->isRecording.get());
    EXPECT_FALSE(Window::sharedController());
    for (const auto& request : backend->requests())
        EXPECT_FALSE(request.path.starts_with("/assistant-sessions/")) << request.path;
}

// Closed by the close button or Command-W partway through an answer or a typed refinement, with
// the next window opened before or after the rest arrives: the closed session pastes nothing,
// leaves the pasteboard, its draft and its status as they were at the close, and closes no other
// window.
TEST_F(AssistantSessionWindow, AClosedWindowsSessionPastesNothingChangesNothingAndClosesNoOtherWindow)
{
    enum class Work { answer, refinement };
    enum class Close { closeButton, commandW };
    const std::vector<platform::PasteboardItem> copiedBefore{{{{platform::PasteboardType::plainText, "copied before"}}}};
    for (const auto work : {Work::answer, Work::refinement})
        for (const auto close : {Close::closeButton, Close::commandW})
            for (const bool nextBefore : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "work " << static_cast<int>(work) << ", close " << static_cast<int>(close)
                                                  << (nextBefore ? ", next window before the rest" : ", next window after"));
                modelSettings("always", true);
                runningApplications(targetPid);
                platform->pasteboard->writeItems(copiedBefore);
                const auto postedBefore = platform->keyEvents->postedEvents().size();
                const auto pieces = ScriptedAnswer::inPieces({line(R"({"assistant_output_token":"First words of it "})"),
                                                              line(R"({"assistant_output_token":"more"})"),
                                                              line(R"({"complete":true,"paste_decision":"insert"})")},
                                                             5s);
                backend->script("POST", "/assistant-sessions/start", {ScriptedAnswer::json(200, R"({"session_id":"s-7"})")});
                backend->script("POST", "/assistant-sessions/{id}/process-input", {pieces});
                backend->script("POST", "/assistant-sessions/{id}/refine", {pieces});
                const auto window = Window::presentWindow(makeModel());
                std::optional<StartedTask<void>> flow;
                if (work == Work::answer) {
                    model->publish(model->inputMode, AssistantSessionInputMode::type);
                    flow.emplace(model->startAssistantSessionFlow("/tmp/w.png", TextSelectionResult{}));
                    drive();
                    model->publish(model->typedInstruction, "shorter");
                    model->publish(model->inputCommitted, true);
                } else {
                    model->sessionId = "s-7";
                    model->publish(model->assistantOutput, "Old draft");
                    model->publish(model->assistantSessionStatus, Status::completed);
                    postToAssistant(*window, {{"type", "submitTypedRefinement"}, {"text", "warmer"}});
                }
                ASSERT_TRUE(env.runUntil([&] { return model->assistantOutput.get() == "First words " && backend->pendingDelays() == 1; }));
                const auto closed = model;
                const auto draft = closed->assistantOutput.get();
                const auto status = closed->assistantSessionStatus.get();
                if (close == Close::closeButton)
                    window->window()->performClose();
                else
                    platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                          .charactersIgnoringModifiers = "w",
                                                          .windowNumber = window->window()->windowNumber()});
                std::shared_ptr<Window> next;
                if (nextBefore)
                    next = Window::presentWindow(makeModel());
                drive(20s, 500ms);
                if (!nextBefore)
                    next = Window::presentWindow(makeModel());
                drive(2s, 100ms);
                EXPECT_EQ(platform->keyEvents->postedEvents().size(), postedBefore) << "a Command-V is posted";
                EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "copied before")
                    << "the pasteboard is replaced";
                EXPECT_EQ(closed->assistantOutput.get(), draft);
                EXPECT_EQ(closed->assistantSessionStatus.get(), status);
                ASSERT_TRUE(next->window());
                EXPECT_FALSE(next->window()->isClosed()) << "the closed session's close request closes the next window";
                next->window()->close();
                drive();
            }
}

// Whoever still holds a closed window's controller (a hot-key press waiting on a late read), the
// window and its page go with the close, on every close path.
TEST_F(AssistantSessionWindow, EveryCloseLetsGoOfTheWindowAndItsPageWhoeverHoldsTheController)
{
    const std::vector<std::pair<std::string, std::function<void(const Window&)>>> paths{
        {"close button", [](const Window& window) { window.window()->performClose(); }},
        {"Command-W",
         [this](const Window& window) {
             platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                   .charactersIgnoringModifiers = "w",
                                                   .windowNumber = window.window()->windowNumber()});
         }},
        {"the page's cancel", [this](const Window& window) { postToAssistant(window, {{"type", "cancelOperation"}}); }},
        {"the quit", [](const Window&) { PageWindowHost::closeAll(); }},
    };
    for (const auto& [name, close] : paths) {
        const auto window = Window::presentWindow(makeModel());
        const std::weak_ptr<platform::Window> shown = window->window();
        const std::weak_ptr<platform::WebView> page = window->webView()->webView();
        close(*window);
        drive();
        EXPECT_FALSE(Window::sharedController()) << name;
        EXPECT_TRUE(shown.expired()) << name;
        EXPECT_TRUE(page.expired()) << name;
    }
}

// The history panel is a page window like the others: every close path, the quit's included, lets
// go of its window and page and of the process's hold on its controller.
TEST_F(AssistantSessionWindow, EveryCloseOfTheHistoryLetsGoOfItsWindowAndPage)
{
    const std::vector<std::pair<std::string, std::function<void()>>> paths{
        {"close button", [] { History::sharedController()->window()->performClose(); }},
        {"the page's close", [this] { postToHistory({{"type", "closeWindow"}}); }},
        {"the quit", [] { PageWindowHost::closeAll(); }},
    };
    for (const auto& [name, close] : paths) {
        History::show(std::nullopt, &client());
        ASSERT_TRUE(History::sharedController()) << name;
        const std::weak_ptr<platform::Window> shown = History::sharedController()->window();
        const std::weak_ptr<platform::WebView> page = History::sharedController()->webView()->webView();
        close();
        drive();
        EXPECT_FALSE(History::sharedController()) << name;
        EXPECT_TRUE(shown.expired()) << name;
        EXPECT_TRUE(page.expired()) << name;
    }
}

// A cancel while the paste waits for its application to come to the front: the emptied draft is
// not pasted and the pasteboard keeps what it held.
TEST_F(AssistantSessionWindow, ACancelDuringThePastesWaitPastesNothing)
{
    const std::vector<platform::PasteboardItem> copiedBefore{{{{platform::PasteboardType::plainText, "copied before"}}}};
    platform->pasteboard->writeItems(copiedBefore);
    makeModel();
    model->publish(model->assistantOutput, "Plain reply");
    runningApplications(ownPid());
    platform->workspace->setActivationDelay(1200ms);
    const auto postedBefore = platform->keyEvents->postedEvents().size();
    StartedTask<bool> paste(model->performCompletionPaste(AssistantOutputPasteMode::always));
    drive(500ms);
    ASSERT_FALSE(paste.done());
    model->cancelOperation();
    drive(2s, 50ms);
    ASSERT_TRUE(paste.done());
    EXPECT_FALSE(paste.value());
    EXPECT_EQ(platform->keyEvents->postedEvents().size(), postedBefore);
    EXPECT_EQ(platform->pasteboard->items(), copiedBefore);
}

TEST_F(AssistantSessionWindow, TheModelMenuListsWellFormedModelsLocalFirst)
{
    const auto window = Window::presentWindow(makeModel());
    const auto model = [](const char* id, boost::json::value api) {
        boost::json::object entry{{"id", id}, {"displayName", std::string("Model ") + id}};
        if (!api.is_null())
            entry["isApiModel"] = api;
        return entry;
    };
    postToAssistant(*window, {{"type", "showNativeModelPicker"},
                              {"models", boost::json::array{model("a", true), model("b", false), model("c", true), model("d", nullptr)}},
                              {"selectedModelId", "c"},
                              {"anchorRect", {{"x", 10}, {"y", 20}, {"width", 30}, {"height", 10}}}});
    const auto popover = window->webView()->modelPickerPopover();
    ASSERT_TRUE(popover && popover->isShown());
    EXPECT_EQ(popover->contentSize(), (platform::Size{210, 118}));
    const auto picker = std::dynamic_pointer_cast<ModelPickerMenu>(popover->contentView());
    ASSERT_TRUE(picker);
    ASSERT_EQ(picker->sections().size(), 2u);
    EXPECT_EQ(picker->sections()[0].title, "Local Models");
    EXPECT_EQ(picker->sections()[1].rows.size(), 2u);
    EXPECT_TRUE(picker->sections()[1].rows[1].isSelected);

    EXPECT_TRUE(picker->select("b"));
    EXPECT_EQ(this->model->selectedModelId.get(), "b");
    EXPECT_FALSE(window->webView()->modelPickerPopover());
}

TEST_F(AssistantSessionWindow, TheHistoryOpensBesideTheAssistantAndResumesAnOutputTyped)
{
    backend->script("POST", "/assistant-sessions/rehydrate-from-history/7",
                    {ScriptedAnswer::json(200, R"({"session_id":"as-7","assistant_output_id":7,"output_text":"Dear Bo,",)"
                                               R"("input_modality":"typed","refinement_count":0,"user_request":"Reply","context_text":"Mail"})")});
    const auto window = Window::presentWindow(makeModel());
    const auto shown = window->window();
    postToAssistant(*window, {{"type", "openHistory"}});
    ASSERT_TRUE(History::sharedController());
    const auto anchor = window->window()->frame();
    const auto panel = History::sharedController()->window()->frame();
    EXPECT_EQ(panel.maxX(), anchor.minX() - 12);
    EXPECT_EQ(panel.maxY(), anchor.maxY());
    postToHistory({{"type", "historyWidgetReady"}});
    const auto init = takeEvents(History::sharedController()->webView()->webView());
    ASSERT_FALSE(init.empty());
    EXPECT_EQ(init.back().at("anchoredToWidget"), true);

    // An id no 64-bit number holds names no output.
    const auto requestsBefore = backend->requestCount();
    for (const double id : {1e111, -1e111, 9.3e18})
        postToHistory({{"type", "refineFromHistory"}, {"assistantOutputId", id}, {"input", "typed"}});
    drive();
    EXPECT_EQ(backend->requestCount(), requestsBefore);
    postToHistory({{"type", "refineFromHistory"}, {"assistantOutputId", 7.9}, {"input", "typed"}});
    drive();
    EXPECT_EQ(requestsTo("/assistant-sessions/rehydrate-from-history/7").size(), 1u);
    const auto resumed = Window::sharedController();
    ASSERT_TRUE(resumed && resumed != window);
    EXPECT_TRUE(shown->isClosed());
    const auto& session = *resumed->viewModel;
    EXPECT_EQ(session.sessionId, "as-7");
    EXPECT_EQ(session.assistantOutput.get(), "Dear Bo,");
    EXPECT_EQ(session.transcriptionText.get(), "Reply");
    EXPECT_TRUE(session.isRefinementMode.get());
    EXPECT_EQ(session.typedRefinementRequestSerial.get(), 1);
    EXPECT_TRUE(History::sharedController()) << "the history stays open";
}

TEST_F(AssistantSessionWindow, AFailedResumeTellsThePageOnceAndFramesCannotDriveIt)
{
    backend->script("POST", "/assistant-sessions/rehydrate-from-history/{id}", {ScriptedAnswer::json(200, R"({"unexpected":true})")});
    const auto window = Window::presentWindow(makeModel());
    const auto shown = window->window();
    postToAssistant(*window, {{"type", "openHistory"}});
    ASSERT_TRUE(History::sharedController());
    const auto view = History::sharedController()->webView()->webView();
    postToHistory({{"type", "refineFromHistory"}, {"assistantOutputId", 7}});
    drive();
    const auto events = takeEvents(view);
    std::vector<boost::json::value> errors;
    std::copy_if(events.begin(), events.end(), std::back_inserter(errors),
                 [](const auto& event) { return event.at("type") == "historyActionError"; });
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].at("message"), "Failed to resume output");
    EXPECT_EQ(Window::sharedController(), window) << "a failed resume keeps the writing assistant";

    // An embedded frame's intents do nothing.
    postToHistory({{"type", "refineFromHistory"}, {"assistantOutputId", 8}}, false);
    postToHistory({{"type", "copyHistoryMarkdown"}, {"content", "**x**"}}, false);
    postToHistory({{"type", "closeWindow"}}, false);
    drive();
    EXPECT_TRUE(requestsTo("/assistant-sessions/rehydrate-from-history/8").empty());
    EXPECT_FALSE(platform->pasteboard->data(platform::PasteboardType::plainText));
    ASSERT_TRUE(History::sharedController());
    postToHistory({{"type", "closeWindow"}});
    EXPECT_FALSE(History::sharedController());
}

TEST_F(AssistantSessionWindow, AnEmbeddedFrameCannotDriveTheAssistant)
{
    const auto window = Window::presentWindow(makeModel());
    postToAssistant(*window, {{"type", "cancelOperation"}}, false);
    postToAssistant(*window, {{"type", "openHistory"}}, false);
    EXPECT_FALSE(window->window()->isClosed());
    EXPECT_FALSE(History::sharedController());
}

} // namespace
} // namespace nuvlo::testing
