// The windows that hold a page, closed by every path while something is under way: afterwards the
// window server lists no closed window, no page outlives its window, and opening the item again
// gives one window that shows it. The scheduled-run panel shown again during its fade stays up.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowController.h"
#include "App/AgentTaskResult/DetachedAgentTaskWindowManager.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/DetachedNuvloBoardTabWindowManager.h"
#include "App/Board/NuvloBoardTest.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Board/NuvloBoardWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowController.h"
#include "App/Conversation/DetachedConversationThreadWindowManager.h"
#include "App/ScheduledRunMiniPanel/ScheduledRunMiniPanelWindowController.h"
#include "App/Transcription/AudioFileUploadWebView.h"
#include "App/Transcription/AudioFileUploadWindowController.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessApplication.h"
#include "Platform/Headless/HeadlessKeyEvents.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Window.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

enum class ClosePath { closeButton, commandW, pageClose, ownerDismiss };
enum class UnderWay { nothing, minimised, reopenInTheSameTurn };

// One kind of window, reached through its owner as the application reaches it.
struct PageWindowKind {
    const char* name;
    std::function<void()> open;
    std::function<std::shared_ptr<platform::Window>()> window;
    std::function<std::weak_ptr<const void>()> page;
    std::function<void()> pageClose;
    std::function<void()> dismiss;
};

class PageWindowClose : public NuvloBoardTest {
protected:
    ~PageWindowClose() override
    {
        for (const auto& window : platform->windows->windows())
            window->close();
        env.settle();
    }

    StatusBarWindowCoordinator& coordinator() { return delegate->statusBarManager->windowCoordinator; }

    std::vector<PageWindowKind> kinds()
    {
        auto& threads = DetachedConversationThreadWindowManager::shared();
        auto& tasks = DetachedAgentTaskWindowManager::shared();
        auto todos = [this] { return coordinator().detachedNuvloBoardTabWindowManager()->controller("todos"); };
        const auto upload = [] { return AudioFileUploadWindowController::retainedInstance(); };
        const auto widget = [] { return AgentTaskResultWidgetController::shared(); };
        return {
            {"thread", [&threads] { threads.open("c-1", nullptr); },
             [&threads] { return threads.controller("c-1") ? threads.controller("c-1")->window() : nullptr; },
             [&threads] { return std::weak_ptr<const void>(threads.controller("c-1")->host()); },
             [this, &threads] { postBoard(*threads.controller("c-1")->host(), {{"type", "requestWindowClose"}}); },
             [&threads] { threads.controller("c-1")->dismiss(); }},
            {"agent task", [&tasks] { tasks.open("root-1", nullptr); },
             [&tasks] { return tasks.controller("root-1") ? tasks.controller("root-1")->panel() : nullptr; },
             [&tasks] { return std::weak_ptr<const void>(tasks.controller("root-1")->webView()); },
             [this, &tasks] { post(*tasks.controller("root-1")->webView(), {{"type", "closeWidget"}}); },
             [&tasks] { tasks.controller("root-1")->dismiss(); }},
            {"to-dos tab", [this] { coordinator().openNuvloBoardAgentTaskOriginTab("todos", "todo", "t-1"); },
             [todos] { return todos() ? todos()->panel() : nullptr; },
             [todos] { return std::weak_ptr<const void>(todos()->webViewHost()); },
             [this, todos] { postBoard(*todos()->webViewHost(), {{"type", "requestWindowClose"}}); },
             [todos] { todos()->dismiss(); }},
            {"board", [this] { coordinator().openNuvloBoard(); },
             [this] {
                 const auto& board = coordinator().nuvloBoardWindowController();
                 return board ? board->panel() : nullptr;
             },
             [this] { return std::weak_ptr<const void>(coordinator().nuvloBoardWindowController()->webViewHost()); },
             [this] { postBoard(*coordinator().nuvloBoardWindowController()->webViewHost(), {{"type", "requestWindowClose"}}); },
             [this] { coordinator().nuvloBoardWindowController()->dismiss(); }},
            // Kept by the process while open, not by an owner: the window itself is its dismiss.
            {"audio-file upload",
             [this] {
                 const auto page = *platform->mainBundle->resourcePath() / "TranscriptionWidgetWebAssets"
                     / AudioFileUploadWebView::pagePath;
                 std::filesystem::create_directories(page.parent_path());
                 std::ofstream(page) << "<html></html>";
                 AudioFileUploadWindowController::show(&client());
             },
             [upload] { return upload() ? upload()->window() : nullptr; },
             [upload] { return std::weak_ptr<const void>(upload()->webView()); },
             [this, upload] {
                 const auto page = std::static_pointer_cast<platform::headless::HeadlessWebView>(upload()->webView()->webView());
                 page->postScriptMessage(AudioFileUploadWebView::handlerName, boost::json::object{{"type", "cancel"}},
                                         page->url().value_or(""), true);
                 env.settle();
             },
             [upload] { upload()->window()->close(); }},
            {"agent-task result widget", [] { AgentTaskResultWidgetController::showStandaloneHistory(std::nullopt); },
             [widget] { return widget() ? widget()->panel() : nullptr; },
             [widget] { return std::weak_ptr<const void>(widget()->webView()); },
             [this, widget] { post(*widget()->webView(), {{"type", "closeWidget"}}); },
             [widget] { widget()->dismiss(); }},
        };
    }

    void close(const PageWindowKind& kind, ClosePath path)
    {
        const auto window = kind.window();
        switch (path) {
        case ClosePath::closeButton:
            window->performClose();
            break;
        case ClosePath::commandW:
            platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                  .charactersIgnoringModifiers = "w", .windowNumber = window->windowNumber()});
            break;
        case ClosePath::pageClose:
            kind.pageClose();
            break;
        case ClosePath::ownerDismiss:
            kind.dismiss();
            break;
        }
    }

    // Counts the visibility reports sent into the pages of `window` from now on.
    static std::shared_ptr<std::size_t> countVisibilityReports(const std::shared_ptr<platform::Window>& window)
    {
        auto sent = std::make_shared<std::size_t>(0);
        for (const auto& view : BlueprintRevealVisibilityReporter::webViews(window->contentView()))
            std::static_pointer_cast<platform::headless::HeadlessWebView>(view)->setEvaluationListener(
                [sent](const platform::headless::Evaluation& evaluation) {
                    *sent += evaluation.script.find("nuvlo-window-visibility") != std::string::npos;
                });
        return sent;
    }

    bool listed(const std::shared_ptr<platform::Window>& window) const
    {
        const auto windows = platform->windows->windows();
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }
};

TEST_F(PageWindowClose, EveryCloseClosesTheWindowItselfAndItsPageAndReopeningGivesOneWindow)
{
    for (const auto path : {ClosePath::closeButton, ClosePath::commandW, ClosePath::pageClose, ClosePath::ownerDismiss})
        for (const auto underWay : {UnderWay::nothing, UnderWay::minimised, UnderWay::reopenInTheSameTurn})
            for (const auto& kind : kinds()) {
                SCOPED_TRACE(::testing::Message() << kind.name << ", close path " << static_cast<int>(path)
                                                  << ", under way " << static_cast<int>(underWay));
                const auto before = platform->windows->windows().size();
                kind.open();
                env.settle();
                const auto window = kind.window();
                ASSERT_TRUE(window);
                const auto page = kind.page();
                const auto reports = countVisibilityReports(window);
                if (underWay == UnderWay::minimised)
                    window->miniaturize();
                close(kind, path);
                if (underWay == UnderWay::reopenInTheSameTurn)
                    kind.open();
                env.settle();
                EXPECT_FALSE(listed(window)) << "the closed window stays in the window server's list";
                EXPECT_TRUE(window->isClosed());
                const auto reportedAtClose = *reports;
                platform->application->setHidden(true);
                platform->application->setHidden(false);
                env.settle();
                EXPECT_EQ(*reports, reportedAtClose) << "hiding the application reaches the closed page";
                if (underWay != UnderWay::reopenInTheSameTurn) {
                    EXPECT_TRUE(page.expired()) << "the page outlives its window";
                    EXPECT_FALSE(kind.window());
                    kind.open();
                    env.settle();
                }
                const auto reopened = kind.window();
                if (!reopened) {
                    ADD_FAILURE() << "the item asked for is not shown";
                    continue;
                }
                EXPECT_NE(reopened, window);
                EXPECT_TRUE(reopened->isVisible());
                EXPECT_EQ(platform->windows->windows().size(), before + 1) << "one window for one item";
                reopened->close();
                env.settle();
            }
}

TEST_F(PageWindowClose, TheQuitClosesEveryPageWindowWithItsPage)
{
    std::vector<std::shared_ptr<platform::Window>> windows;
    std::vector<std::weak_ptr<const void>> pages;
    for (const auto& kind : kinds()) {
        kind.open();
        env.settle();
        windows.push_back(kind.window());
        pages.push_back(kind.page());
    }
    windows.front()->miniaturize();
    delegate->applicationWillTerminate();
    env.settle();
    for (std::size_t index = 0; index < windows.size(); ++index) {
        EXPECT_FALSE(listed(windows[index])) << index;
        EXPECT_TRUE(pages[index].expired()) << index;
    }
}

TEST_F(PageWindowClose, AToDoOpenedWhileTheToDosWindowClosesIsShownInANewWindow)
{
    coordinator().openNuvloBoardAgentTaskOriginTab("todos", "todo", "t-1");
    auto* manager = coordinator().detachedNuvloBoardTabWindowManager();
    const auto closing = manager->controller("todos")->panel();
    closing->performClose();
    coordinator().openNuvloBoardAgentTaskOriginTab("todos", "todo", "t-2");
    env.settle();
    const auto todos = manager->controller("todos");
    ASSERT_TRUE(todos && todos->panel());
    EXPECT_NE(todos->panel(), closing);
    EXPECT_TRUE(todos->panel()->isVisible());
    EXPECT_EQ(todos->webViewHost()->pendingAgentTaskOriginNavigation(), std::pair(std::string("todo"), std::string("t-2")));
}

// Hidden by the page's dismiss (or its list running empty), by the close button or by Command-W,
// then a run starts during the fade: the panel is up, fully opaque, once the fade would have ended.
TEST_F(PageWindowClose, ARunStartedDuringThePanelsFadeOutIsShown)
{
    enum class Hide { page, closeButton, commandW };
    for (const auto hide : {Hide::page, Hide::closeButton, Hide::commandW})
        for (const auto after : {0ms, 50ms, 170ms}) {
            SCOPED_TRACE(::testing::Message() << "hide " << static_cast<int>(hide) << " then " << after.count() << " ms");
            auto controller = std::make_shared<ScheduledRunMiniPanelWindowController>();
            controller->orderFrontIfHidden();
            env.fastForwardBy(200ms);
            const auto panel = controller->panel();
            switch (hide) {
            case Hide::page:
                controller->hide();
                break;
            case Hide::closeButton:
                panel->performClose();
                break;
            case Hide::commandW:
                platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                      .charactersIgnoringModifiers = "w", .windowNumber = panel->windowNumber()});
                break;
            }
            env.fastForwardBy(after);
            controller->orderFrontIfHidden();
            env.fastForwardBy(1s);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(panel->alphaValue(), 1);
            // Hidden later, it hides.
            controller->hide();
            env.fastForwardBy(1s);
            EXPECT_FALSE(panel->isVisible());
            controller.reset();
            env.settle();
        }
}

// The widget's page asks to close or minimise (its handling returns first, the window goes on the
// next turn), or the user closes it, and a request for the widget comes in the same turn, was
// queued before, or comes on the next turn: the request is shown, in a new widget when the old one
// closes, in the old one restored when it was minimised.
TEST_F(PageWindowClose, EveryRequestToAClosingOrMinimisingWidgetEndsOnScreen)
{
    using Widget = AgentTaskResultWidgetController;
    using Command = AgentTaskResultPendingWebCommand;
    enum class Ending { pageClose, pageMinimise, closeButton, commandW };
    enum class When { sameTurn, queuedBefore, nextTurn };
    struct Request {
        const char* name;
        std::function<void()> make;
        // The task the widget must hold afterwards: shown, or registered as new; none for the history.
        std::optional<Command> holds;
    };
    auto settings = defaultAgentTaskSettings();
    settings.defaultInputModality = "text";
    client().settingsCaches().cachedAgentTaskSettings.replace(settings);
    delegate->registerScheduledRunMiniPanelObserver();
    platform->notifications->post("NuvloScheduledAgentTaskWSEvent", {{"event_type", "scheduled_agent_task_run_started"}});
    env.settle();
    ASSERT_TRUE(delegate->scheduledRunMiniPanelController);
    std::shared_ptr<AgentTaskCaptureInputWindowController> capture;
    const std::vector<Request> requests = {
        {"routed task", [] { AgentTaskResultPresentationRouter::showExistingAgentTask("t-routed"); },
         Command{Command::ShowExisting{"t-routed"}}},
        {"new task from the capture panel", [&capture] { capture->handoffToResultWidget(); },
         Command{Command::Register{"t-captured", {}}}},
        {"new task from setup",
         [] { EXPECT_FALSE(AgentTaskResultPresentationRouter::installNewAgentFromSetup("t-setup", "Plan it", nullptr)); },
         Command{Command::Register{"t-setup", {}}}},
        {"history", [] { Widget::showStandaloneHistory(std::nullopt); }, std::nullopt},
        {"scheduled run's click",
         [this] { delegate->scheduledRunMiniPanelController->onOpenAgentTask("t-run", "r1"); },
         Command{Command::ShowExisting{"t-run"}}},
    };
    // The widget holds the command, or was built for it.
    const auto holds = [](const Widget& widget, const Command& command) {
        const auto& page = *widget.webView();
        const auto& queued = widget.pendingWebCommands();
        if (std::find(queued.begin(), queued.end(), command) != queued.end())
            return true;
        if (const auto* shown = std::get_if<Command::ShowExisting>(&command.command))
            return page.initialAgentTaskId == shown->agentTaskId && !page.initiallyProcessing;
        const auto& registered = std::get<Command::Register>(command.command);
        return page.initialAgentTaskId == registered.agentTaskId && page.initiallyProcessing;
    };
    for (const auto ending : {Ending::pageClose, Ending::pageMinimise, Ending::closeButton, Ending::commandW})
        for (const auto when : {When::sameTurn, When::queuedBefore, When::nextTurn})
            for (const auto& request : requests) {
                SCOPED_TRACE(::testing::Message() << request.name << ", ending " << static_cast<int>(ending) << ", "
                                                  << static_cast<int>(when));
                capture = std::make_shared<AgentTaskCaptureInputWindowController>();
                capture->viewModel = makeModel();
                capture->show("t-captured");
                Widget::showStandaloneHistory(std::nullopt);
                env.settle();
                const auto widget = Widget::shared();
                const auto panel = widget->panel();
                if (when == When::queuedBefore)
                    boost::asio::post(runtime::Runtime::current().mainExecutor(), request.make);
                auto& view = page(*widget->webView());
                switch (ending) {
                case Ending::pageClose:
                case Ending::pageMinimise:
                    view.postScriptMessage(AgentTaskResultWebView::handlerName,
                                           boost::json::object{{"type", ending == Ending::pageClose ? "closeWidget" : "minimizeWidget"}},
                                           resultPageURL(), true);
                    break;
                case Ending::closeButton:
                    panel->performClose();
                    break;
                case Ending::commandW:
                    platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = "w",
                                                          .charactersIgnoringModifiers = "w",
                                                          .windowNumber = panel->windowNumber()});
                    break;
                }
                if (when == When::nextTurn)
                    env.settle();
                if (when != When::queuedBefore)
                    request.make();
                env.settle();
                const auto shown = Widget::shared();
                if (shown && shown->panel()) {
                    EXPECT_TRUE(shown->panel()->isVisible() && !shown->panel()->isMiniaturized() && !shown->panel()->isClosed())
                        << "the request's widget is not on screen";
                    if (request.holds) {
                        EXPECT_TRUE(holds(*shown, *request.holds)) << "the widget shown does not hold the request";
                    }
                    if (ending == Ending::pageMinimise) {
                        EXPECT_EQ(shown, widget) << "a minimised widget is not restored";
                    } else {
                        EXPECT_TRUE(panel->isClosed());
                        EXPECT_NE(shown->panel(), panel) << "a closing widget is shown again";
                    }
                    shown->dismiss();
                } else {
                    ADD_FAILURE() << "the request is shown nowhere";
                }
                if (const auto left = Widget::shared())
                    left->dismiss();
                capture->hideWithoutCanceling();
                capture.reset();
                env.settle();
            }
}

} // namespace
} // namespace nuvlo::testing
