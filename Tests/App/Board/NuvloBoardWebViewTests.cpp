// The board page's bridge: the handshake on the trusted port, message intake from the trusted
// page only, the outgoing call form, tab and link messages, origin navigation and composer focus.
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegate.h"
#include "App/Board/DetachedNuvloBoardTabWindowManager.h"
#include "App/Board/NuvloBoardTest.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Platform/Headless/HeadlessPasteboard.h"
#include "Platform/Headless/HeadlessWorkspace.h"
#include "Platform/Pasteboard.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

class NuvloBoardPage : public NuvloBoardTest {
protected:
    std::shared_ptr<NuvloBoardWebView> host = NuvloBoardWebView::make(
        std::nullopt, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt, NuvloBoardConversationPresentation::global);
    int readies = 0;

    NuvloBoardPage()
    {
        host->onReady = [this] { ++readies; };
    }
    ~NuvloBoardPage() override { host->tearDown(); }
};

TEST_F(NuvloBoardPage, WithoutATrustedPortTheHandshakeRetriesThirtyTimesThenGivesUp)
{
    port = {4321, false};
    postBoard(*host, {{"type", "nuvloBoardReady"}});
    env.fastForwardBy(2999ms);
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] API port unavailable"), 0u);
    env.fastForwardBy(1ms);
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] API port unavailable"), 1u);
    port = {4321, true};
    env.fastForwardBy(5s);
    EXPECT_TRUE(takeEvents(*host, "onInit").empty());
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] API port unavailable"), 1u);
}

TEST_F(NuvloBoardPage, TheInitCarriesThePortListsAndWhatWaitedForIt)
{
    EXPECT_TRUE(host->navigateToAgentTaskOrigin("todo", "first"));
    EXPECT_TRUE(host->navigateToAgentTaskOrigin("conversation", " c-1 "));
    EXPECT_FALSE(host->navigateToAgentTaskOrigin("todos", "x"));
    EXPECT_FALSE(host->navigateToAgentTaskOrigin("todo", " \n"));
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] Rejected invalid Agent Task origin navigation"), 2u);
    host->focusConversationComposer();
    host->detachedTabIds = {"todos"};
    host->updateDetachedConversations({"a", "b"});
    EXPECT_TRUE(takeEventNames(*host).empty()) << "nothing reaches the page before its init";

    port = {0, true};
    postBoard(*host, {{"type", "nuvloBoardReady"}});
    env.fastForwardBy(200ms);
    port = {4321, true};
    env.fastForwardBy(100ms);
    const auto events = takeAllEvents(*host);
    std::vector<std::string> names;
    for (const auto& [name, payload] : events)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"onInit", "onDetachedBoardTabsChanged", "onDetachedConversationsChanged",
                                               "onNavigateToAgentTaskOrigin", "onFocusConversationComposer",
                                               "onStatusIconChanged"}));
    ASSERT_EQ(events.size(), 6u);
    const auto& init = events[0].second;
    EXPECT_EQ(init.at("apiBaseUrl"), "http://127.0.0.1:4321");
    EXPECT_EQ(init.at("conversationPresentation"), "global");
    EXPECT_TRUE(init.at("theme").is_object());
    EXPECT_TRUE(init.at("fonts").is_object());
    EXPECT_FALSE(init.contains("initialConversationId"));
    EXPECT_FALSE(init.contains("detachedTabId"));
    EXPECT_EQ(events[1].second, (boost::json::object{{"detachedTabIds", {"todos"}}}));
    EXPECT_EQ(events[2].second, (boost::json::object{{"conversationIds", {"a", "b"}}}));
    EXPECT_EQ(events[3].second, (boost::json::object{{"originType", "conversation"}, {"originId", " c-1 "}}));
    EXPECT_EQ(events[4].second, boost::json::object{});
    EXPECT_TRUE(events[5].second.at("dataUrl").as_string().starts_with("data:image/png;base64,iVBORw0KGgo"));

    // Once initialised, changes go out at once; a reload gets a whole new handshake.
    EXPECT_TRUE(host->navigateToAgentTaskOrigin("meeting", "m"));
    EXPECT_EQ(takeEventNames(*host), std::vector<std::string>{"onNavigateToAgentTaskOrigin"});
    postBoard(*host, {{"type", "nuvloBoardReady"}});
    EXPECT_EQ(takeEventNames(*host), (std::vector<std::string>{"onInit", "onDetachedBoardTabsChanged",
                                                               "onDetachedConversationsChanged", "onStatusIconChanged"}));
    postBoard(*host, {{"type", "nuvloBoardThemeApplied"}});
    postBoard(*host, {{"type", "nuvloBoardThemeApplied"}});
    EXPECT_EQ(readies, 1);
}

TEST_F(NuvloBoardPage, TheStatusIconFollowsTheStatusItem)
{
    makeBoardReady(*host);
    auto& item = delegate->statusBarManager->statusBarItem;
    item.updateIconForCurrentState();
    EXPECT_EQ(takeEvents(*host, "onStatusIconChanged").size(), 1u);
    // The active icon is not among the resources: nothing is sent.
    item.isActiveState = true;
    item.updateIconForCurrentState();
    EXPECT_EQ(item.currentIconResourceName(), "StatusBarIcon_TG_MN_BN");
    EXPECT_TRUE(takeEvents(*host, "onStatusIconChanged").empty());
}

TEST_F(NuvloBoardPage, OnlyTheTrustedPagesMainFrameIsHeardWhileConsoleLinesComeFromAnyFrame)
{
    int closes = 0;
    host->onClose = [&] { ++closes; };
    const std::string foreign = "file://" + home.path().string() + "/elsewhere/nuvlo-board.html";
    struct Case {
        bool mainFrame;
        std::optional<std::string> url;
        int closes;
    };
    for (const auto& c : std::vector<Case>{{false, std::nullopt, 0}, {true, foreign, 0}, {true, "https://x/nuvlo-board.html", 0},
                                           {true, std::nullopt, 1}}) {
        closes = 0;
        postBoard(*host, {{"type", "requestWindowClose"}}, c.mainFrame, c.url);
        EXPECT_EQ(closes, c.closes) << c.mainFrame << " " << c.url.value_or("page");
    }
    pageOf(*host).postScriptMessage("jsLog", boost::json::object{{"level", "warn"}, {"message", "from a frame"}}, foreign, false);
    pageOf(*host).postScriptMessage("jsLog", boost::json::object{{"message", "plain"}}, boardPageURL(), true);
    pageOf(*host).postScriptMessage("jsLog", boost::json::object{{"level", 3}, {"message", "dropped"}}, boardPageURL(), true);
    env.settle();
    EXPECT_EQ(logLinesContaining("[NuvloBoard JS warn] from a frame"), 1u);
    EXPECT_EQ(logLinesContaining("[NuvloBoard JS log] plain"), 1u);
    EXPECT_EQ(logLinesContaining("dropped"), 0u);
    // Malformed bodies end quietly; unknown types are logged.
    closes = 0;
    postBoard(*host, {{"kind", "requestWindowClose"}});
    postBoard(*host, {{"type", "somethingNew"}});
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] Unknown bridge type: somethingNew"), 1u);
    EXPECT_EQ(closes, 0);
}

TEST_F(NuvloBoardPage, TabMessagesAcceptOnlyTheRegisteredBoardTabs)
{
    std::vector<std::string> detached, fronted;
    host->onDetachTab = [&](const std::string& id) { detached.push_back(id); };
    host->onBringTabToFront = [&](const std::string& id) { fronted.push_back(id); };
    postBoard(*host, {{"type", "detachNuvloBoardTab"}, {"tabId", "todos"}});
    postBoard(*host, {{"type", "detachNuvloBoardTab"}, {"tabId", "chats"}});
    postBoard(*host, {{"type", "detachNuvloBoardTab"}});
    postBoard(*host, {{"type", "bringNuvloBoardTabToFront"}, {"tabId", "todos"}});
    postBoard(*host, {{"type", "bringNuvloBoardTabToFront"}, {"tabId", 7}});
    EXPECT_EQ(detached, std::vector<std::string>{"todos"});
    EXPECT_EQ(fronted, std::vector<std::string>{"todos"});
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] Rejected detachNuvloBoardTab for unrecognized tabId"), 2u);
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] Rejected bringNuvloBoardTabToFront for unrecognized tabId"), 1u);
    postBoard(*host, {{"type", "openNativeNuvloBoardTabWindow"}});
    postBoard(*host, {{"type", "openNativeNuvloBoardTabWindow"}, {"tabId", "todos"}});
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] Missing tabId for openNativeNuvloBoardTabWindow"), 1u);
    EXPECT_EQ(logLinesContaining("[NuvloBoardNativeTabWindowRegistry] Rejected unregistered native tabId: todos"), 1u);
}

TEST_F(NuvloBoardPage, LinksOpenOnlyForWebAndMailSchemesAndCopiesReachThePasteboard)
{
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://example.com/a", "mailto:a@b.c", "nothing"})
        postBoard(*host, {{"type", "openExternalUrl"}, {"url", url}});
    EXPECT_EQ(platform->workspace->openedURLs(), (std::vector<std::string>{"HTTPS://example.com/a", "mailto:a@b.c"}));
    postBoard(*host, {{"type", "copyRichTextToClipboard"}, {"text", "plain words"}});
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "plain words");
    EXPECT_FALSE(platform->pasteboard->data(platform::PasteboardType::rtf));
    postBoard(*host, {{"type", "copyRichTextToClipboard"}, {"text", "**bold**"}});
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "bold");
    EXPECT_TRUE(platform->pasteboard->data(platform::PasteboardType::rtf));
}

TEST_F(NuvloBoardPage, AThreadPageStartsWithoutDetachedConversationsAndIsNotObserved)
{
    auto thread = NuvloBoardWebView::make(std::nullopt, NuvloBoardWebViewEntryPage::conversation, "c-9",
                                          NuvloBoardConversationPresentation::thread);
    port = {4321, true};
    postBoard(*thread, {{"type", "nuvloBoardReady"}});
    const auto inits = takeEvents(*thread, "onInit");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].at("initialConversationId"), "c-9");
    EXPECT_EQ(inits[0].at("conversationPresentation"), "thread");
    EXPECT_TRUE(thread->detachedConversationIds().empty());
    thread->tearDown();
}

} // namespace
} // namespace nuvlo::testing
