#include <gtest/gtest.h>

#include "Platform/PlatformEnvironment.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/ClosableBorderlessPanel.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo::testing {
namespace {

namespace json = boost::json;
using platform::KeyEvent;
using platform::KeyModifiers;
using platform::headless::HeadlessWebView;

KeyEvent key(const std::string& character, KeyModifiers modifiers, int windowNumber)
{
    return {.modifiers = modifiers, .characters = character, .charactersIgnoringModifiers = character,
            .windowNumber = windowNumber};
}

class WindowChromeTest : public PlatformTest {
protected:
    WindowChromeTest() { AestheticSystem::restoreInitialValues(); }

    std::shared_ptr<platform::Window> window = CustomBorderlessWindow::make(*platform.windows, {{100, 100}, {400, 300}});

    // The visibility payloads each web view of the window was sent, in order.
    std::vector<json::value> visibilityEvents(HeadlessWebView& webView)
    {
        env.runUntilIdle();
        std::vector<json::value> events;
        for (const auto& evaluation : webView.pendingEvaluations()) {
            EXPECT_NE(evaluation.script.find("nuvlo-window-visibility"), std::string::npos);
            events.push_back(evaluation.arguments.at("event"));
            webView.completeEvaluation(evaluation.identifier, nullptr);
        }
        return events;
    }
};

TEST_F(WindowChromeTest, ChromeSetUpAttachesOneReporter)
{
    WebKitWindowChromeAppearance::apply(window);
    configureCustomChromeWindow(window, "Board", true);
    const auto reporter = BlueprintRevealVisibilityReporter::installedReporter(*window);
    ASSERT_NE(reporter, nullptr);
    configureCustomChromeWindow(window, "Board", true);
    EXPECT_EQ(BlueprintRevealVisibilityReporter::installedReporter(*window), reporter);

    EXPECT_FALSE(window->traits().hasShadow);
    EXPECT_FALSE(window->traits().isOpaque);
    EXPECT_TRUE(window->traits().movableByBackground);
    EXPECT_TRUE(window->traits().releasedWhenClosed);
    EXPECT_EQ(window->title(), "Board");
    EXPECT_EQ(window->appearance(), platform::Appearance::aqua);
    EXPECT_EQ(window->backgroundColor(), platform::Color::sRGB(0, 0, 0, 0));
    const auto& layer = window->contentView()->layer();
    EXPECT_TRUE(window->contentView()->wantsLayer());
    EXPECT_EQ(layer.cornerRadius, 16);
    EXPECT_FALSE(layer.masksToBounds);
}

TEST_F(WindowChromeTest, PagesHearWhenTheWindowIsHiddenAndShownAgain)
{
    auto first = std::static_pointer_cast<HeadlessWebView>(platform.webViews->makeWebView({}));
    auto nested = std::static_pointer_cast<HeadlessWebView>(platform.webViews->makeWebView({}));
    window->addWebView(first);
    auto holder = std::make_shared<platform::View>();
    window->contentView()->addSubview(holder);
    holder->addSubview(nested);
    EXPECT_EQ(BlueprintRevealVisibilityReporter::webViews(window->contentView()),
              (std::vector<std::shared_ptr<platform::WebView>>{first, nested}));
    configureCustomChromeWindow(window, "", false);
    window->makeKeyAndOrderFront();

    const json::value hidden = json::object{{"visible", false}, {"blueprintReveal", true}};
    const json::value shown = json::object{{"visible", true}, {"blueprintReveal", true}};
    window->miniaturize();
    EXPECT_EQ(visibilityEvents(*first), std::vector<json::value>{hidden});
    EXPECT_EQ(visibilityEvents(*nested), std::vector<json::value>{hidden});
    platform.windows->window(window->windowNumber())->setOccluded(true);
    EXPECT_TRUE(visibilityEvents(*first).empty());
    window->deminiaturize();
    EXPECT_EQ(visibilityEvents(*first), std::vector<json::value>{shown});

    platform.application->setHidden(true);
    EXPECT_EQ(visibilityEvents(*first), std::vector<json::value>{hidden});
    platform.application->setHidden(false);
    EXPECT_EQ(visibilityEvents(*first), std::vector<json::value>{shown});
    platform.windows->window(window->windowNumber())->setOccluded(false);
    EXPECT_TRUE(visibilityEvents(*first).empty());
}

TEST_F(WindowChromeTest, CommandWClosesAndCommandMMiniaturisesOnlyTheirWindow)
{
    auto other = CustomBorderlessWindow::make(*platform.windows, {{0, 0}, {100, 100}});
    window->setShouldCloseHandler([] { return false; });
    WindowKeyboardShortcuts shortcuts(window);
    auto& keys = *platform.keyEvents;

    const auto passed = keys.deliverKeyEvent(key("w", KeyModifiers::command, other->windowNumber()));
    EXPECT_TRUE(passed.has_value());
    EXPECT_TRUE(keys.deliverKeyEvent(key("q", KeyModifiers::command, window->windowNumber())).has_value());
    EXPECT_FALSE(keys.deliverKeyEvent(key("M", KeyModifiers::command | KeyModifiers::shift, window->windowNumber())));
    EXPECT_TRUE(window->isMiniaturized());
    EXPECT_FALSE(keys.deliverKeyEvent(key("W", KeyModifiers::command | KeyModifiers::shift, window->windowNumber())));
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(other->isClosed());

    shortcuts.cleanup();
    EXPECT_EQ(keys.localMonitorCount(), 0u);
}

TEST_F(WindowChromeTest, ClosablePanelsCloseOnPlainCommandWUnlessRefused)
{
    auto panel = ClosableBorderlessPanel::make(*platform.windows, {{0, 0}, {200, 100}});
    auto& headless = *platform.windows->window(panel->windowNumber());
    EXPECT_TRUE(panel->style().isPanel && panel->style().canBecomeKey);
    struct Case {
        KeyModifiers modifiers;
        std::string character;
        bool taken;
    };
    for (const auto& c : std::vector<Case>{{KeyModifiers::command | KeyModifiers::shift, "w", false},
                                           {KeyModifiers::command | KeyModifiers::capsLock, "w", false},
                                           {KeyModifiers::command | KeyModifiers::option, "w", false},
                                           {KeyModifiers::command, "q", false}})
        EXPECT_EQ(headless.performKeyEquivalent(key(c.character, c.modifiers, panel->windowNumber())), c.taken);
    EXPECT_FALSE(panel->isClosed());

    bool allow = false;
    panel->setShouldCloseHandler([&] { return allow; });
    EXPECT_TRUE(headless.performKeyEquivalent(key("W", KeyModifiers::command, panel->windowNumber())));
    EXPECT_FALSE(panel->isClosed());
    allow = true;
    EXPECT_TRUE(headless.performKeyEquivalent(key("w", KeyModifiers::command, panel->windowNumber())));
    EXPECT_TRUE(panel->isClosed());
}

} // namespace
} // namespace nuvlo::testing
