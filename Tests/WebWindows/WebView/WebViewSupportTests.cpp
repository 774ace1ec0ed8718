#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessTextView.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/DroppedFileURLs.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PlainTextPasteShortcutMonitor.h"
#include "Support/WebView/WebFileInputPanel.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/NativeModelPickerPopoverSupport.h"
#include "Support/Windows/ThemedPopoverBackgroundView.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::testing {
namespace {

using platform::DraggingInfo;
using platform::DragOperation;
using platform::KeyModifiers;
using platform::headless::DragPhase;
using platform::headless::HeadlessWebView;

// A native drop zone embedded over the page.
class DropZone final : public platform::View, public platform::DragDestination {
public:
    DragOperation draggingEntered(const DraggingInfo&) override { return record("entered"), DragOperation::copy; }
    DragOperation draggingUpdated(const DraggingInfo&) override { return record("updated"), DragOperation::copy; }
    void draggingExited(const DraggingInfo&) override { record("exited"); }
    bool performDragOperation(const DraggingInfo&) override { return record("perform"), true; }
    bool record(std::string event) { return events.push_back(std::move(event)), true; }
    std::vector<std::string> events;
};

class WebViewSupportTest : public PlatformTest {
protected:
    WebViewSupportTest() { AestheticSystem::restoreInitialValues(); }

    std::shared_ptr<FirstClickWebView> firstClick = FirstClickWebView::make({{0, 0}, {400, 300}}, {});
    std::shared_ptr<HeadlessWebView> page = std::static_pointer_cast<HeadlessWebView>(firstClick->webView());
    std::shared_ptr<platform::Window> window = CustomBorderlessWindow::make(*platform.windows, {{50, 50}, {400, 300}});
};

// A file URL names exactly the path the file system will be given, or nothing.
TEST(FileURL, APathIsExactlyTheNamedFileOrNone)
{
    const struct {
        const char* url;
        std::optional<std::string> path;
        std::optional<std::string> unambiguous;
    } cases[] = {
        {"file:///tmp/a%20b.txt", "/tmp/a b.txt", "/tmp/a b.txt"},
        {"FILE://localhost/tmp/x.pdf", "/tmp/x.pdf", "/tmp/x.pdf"},
        {"file:///tmp/Plain%20Folder/../script.SH", "/tmp/script.SH", std::nullopt},
        {"file:///tmp/a/./b/%2E%2E/c.txt", "/tmp/a/c.txt", std::nullopt},
        {"file:///tmp/a%2Fb.txt", "/tmp/a/b.txt", std::nullopt},
        {"file:///tmp/tool.sh%00.txt", std::nullopt, std::nullopt},
        {"file:///tmp/evil.sh%00", std::nullopt, std::nullopt},
        {"file://host/tmp/x.pdf", std::nullopt, std::nullopt},
        {"file:tmp", std::nullopt, std::nullopt},
        {"file:../etc/passwd", std::nullopt, std::nullopt},
        {"file:%2E%2E/x", std::nullopt, std::nullopt},
        {"file:////tmp//x.pdf", "/tmp/x.pdf", "/tmp/x.pdf"},
        {"https://example.com/x.pdf", std::nullopt, std::nullopt},
        {"file:", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(FileURL::path(c.url), c.path);
        EXPECT_EQ(FileURL::unambiguousPath(c.url), c.unambiguous);
    }
}

TEST_F(WebViewSupportTest, AFirstClickActivatesAndReachesThePage)
{
    const auto& scripts = page->configuration().userContentController->userScripts();
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_NE(scripts[0].source.find("__nuvloPlainTextPaste"), std::string::npos);
    EXPECT_NE(scripts[1].source.find("--background-primary"), std::string::npos);

    auto traits = window->traits();
    traits.becomesKeyOnlyIfNeeded = true;
    window->setTraits(traits);
    window->addWebView(page);
    platform.windows->window(window->windowNumber())->click({20, 20});
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(page->pageMouseDowns().size(), 1u);
}

TEST_F(WebViewSupportTest, DropsReachTheHostAndThePageAndEmbeddedZonesTakeTheirDrags)
{
    std::vector<std::vector<std::string>> dropped;
    firstClick->setOnFilesDropped([&](const std::vector<std::string>& paths) { dropped.push_back(paths); });
    auto zone = std::make_shared<DropZone>();
    bool overZone = false;
    firstClick->setEmbeddedDragDestination([&](const DraggingInfo&) {
        return overZone ? std::static_pointer_cast<platform::View>(zone) : std::shared_ptr<platform::View>();
    });

    const DraggingInfo files{{"file:///Users/me/Desktop/My%20Notes.txt", "https://example.invalid/x"}, {}};
    page->drag(DragPhase::entered, files);
    overZone = true;
    EXPECT_EQ(page->drag(DragPhase::updated, files).operation, DragOperation::copy);
    overZone = false;
    page->drag(DragPhase::updated, files);
    EXPECT_TRUE(page->drag(DragPhase::perform, files).accepted);
    page->drag(DragPhase::ended, files);

    EXPECT_EQ(zone->events, (std::vector<std::string>{"entered", "exited"}));
    EXPECT_EQ(page->pageDrags().events(), (std::vector<DragPhase>{DragPhase::entered, DragPhase::entered,
                                                                   DragPhase::perform, DragPhase::ended}));
    EXPECT_EQ(dropped, (std::vector<std::vector<std::string>>{{"/Users/me/Desktop/My Notes.txt"}}));

    // A drop on the zone is the zone's alone.
    overZone = true;
    page->drag(DragPhase::entered, files);
    EXPECT_TRUE(page->drag(DragPhase::perform, files).accepted);
    EXPECT_EQ(zone->events.back(), "perform");
    EXPECT_EQ(dropped.size(), 1u);
}

// Whatever is dropped, the host hears only the absolute local paths of what was dropped.
TEST_F(WebViewSupportTest, ADropHandsTheHostOnlyAbsoluteLocalPaths)
{
    std::vector<std::vector<std::string>> dropped;
    firstClick->setOnFilesDropped([&](const std::vector<std::string>& paths) { dropped.push_back(paths); });
    DraggingInfo all;
    std::vector<std::string> expected;
    for (const auto& item : droppedItems("/tmp/dropped")) {
        SCOPED_TRACE(item.url);
        dropped.clear();
        const DraggingInfo one{{item.url}, {}};
        page->drag(DragPhase::entered, one);
        page->drag(DragPhase::perform, one);
        page->drag(DragPhase::ended, one);
        EXPECT_EQ(dropped, item.path ? std::vector<std::vector<std::string>>{{item.path->string()}}
                                     : std::vector<std::vector<std::string>>{});
        all.fileURLs.push_back(item.url);
        if (item.path)
            expected.push_back(item.path->string());
    }
    dropped.clear();
    page->drag(DragPhase::entered, all);
    page->drag(DragPhase::perform, all);
    EXPECT_EQ(dropped, std::vector<std::vector<std::string>>{expected});

    // Many items at once stay quick.
    const DraggingInfo many{std::vector<std::string>(10'000, all.fileURLs[6]), {}};
    const auto start = std::chrono::steady_clock::now();
    page->drag(DragPhase::perform, many);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(WebViewSupportTest, TheDragAreaLeavesItsInteractivePartsToThePage)
{
    auto area = std::make_shared<WindowDragAreaView>(platform::Rect{{0, 260}, {400, 40}}, 70, 20);
    window->addWebView(page);
    window->contentView()->addSubview(area);
    auto& headless = *platform.windows->window(window->windowNumber());
    window->makeKeyAndOrderFront();

    EXPECT_EQ(headless.click({69.5, 270}), page);
    EXPECT_EQ(headless.click({70, 270}), area);
    EXPECT_EQ(headless.click({380, 270}), page);
    EXPECT_EQ(headless.click({200, 100}), page);
    area->setInteractiveRanges(std::vector<WindowDragAreaView::Range>{{200, 260}});
    EXPECT_EQ(headless.click({259.5, 270}), page);
    EXPECT_EQ(headless.click({260, 270}), area);
    EXPECT_EQ(headless.click({10, 270}), area);
    EXPECT_EQ(headless.dragCount(), 3u);

    // A double-click goes to its handler when there is one, and drags otherwise.
    headless.click({10, 270}, 2);
    EXPECT_EQ(headless.dragCount(), 4u);
    int doubleClicks = 0;
    area->setOnDoubleClick([&] { ++doubleClicks; });
    headless.click({10, 270}, 2);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(headless.dragCount(), 4u);
}

TEST_F(WebViewSupportTest, ADragStripLiesAlongTheTopTheUserSeesWhateverTheViewsFlipAndSizeAtCreation)
{
    const struct {
        bool flipped;
        platform::Size atCreation;
        double stripY;
    } cases[] = {
        {true, {}, 0},
        {true, {200, 100}, 0},
        {false, {}, 300 - 44},
        {false, {200, 100}, 300 - 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.flipped) + " " + std::to_string(c.atCreation.width));
        auto view = std::make_shared<platform::View>(platform::Rect{{}, c.atCreation});
        view->setFlipped(c.flipped);
        const auto strip = WindowDragAreaView::installAlongTop(*view, 44, 10, 10);
        view->setFrame({{}, {400, 300}});
        EXPECT_EQ(strip->frame(), (platform::Rect{{0, c.stripY}, {400, 44}}));
    }
}

TEST_F(WebViewSupportTest, FileInputsOpenASheetOrAPanelAboveTheFloatingWindows)
{
    std::vector<std::optional<std::vector<std::string>>> answers;
    const auto answer = [&](std::optional<std::vector<std::string>> urls) { answers.push_back(std::move(urls)); };
    WebFileInputPanel::present({.allowsMultipleSelection = true, .allowsDirectories = false}, *page, answer);
    const auto& freeStanding = platform.filePanels->openPanels().back();
    EXPECT_EQ(freeStanding->level(), 8);
    EXPECT_FALSE(freeStanding->sheetWindowNumber());
    EXPECT_TRUE(platform.application->lastActivationIgnoredOtherApps());
    EXPECT_TRUE(freeStanding->allowsMultipleSelection() && freeStanding->canChooseFiles());
    EXPECT_FALSE(freeStanding->canChooseDirectories());
    // The initial background is dark.
    EXPECT_EQ(freeStanding->appearance(), platform::Appearance::darkAqua);
    freeStanding->choose({"file:///a.txt", "file:///b.txt"});

    window->addWebView(page);
    WebFileInputPanel::present({.allowsMultipleSelection = false, .allowsDirectories = true}, *page, answer);
    const auto& sheet = platform.filePanels->openPanels().back();
    EXPECT_EQ(sheet->sheetWindowNumber(), window->windowNumber());
    sheet->cancel();
    EXPECT_EQ(answers, (std::vector<std::optional<std::vector<std::string>>>{
                           std::vector<std::string>{"file:///a.txt", "file:///b.txt"}, std::nullopt}));
}

TEST_F(WebViewSupportTest, PopoverFramesArePaintedOnceBelowTheirContent)
{
    auto popover = platform.popovers->makePopover();
    const auto red = platform::Color::sRGB(1, 0, 0);
    NativeModelPickerPopoverSupport::paintFrameBackground(*popover, red);
    popover->setContentView(std::make_shared<platform::View>(platform::Rect{{}, {200, 120}}));
    popover->show({{10, 10}, {1, 1}}, *page);
    NativeModelPickerPopoverSupport::paintFrameBackground(*popover, red);
    NativeModelPickerPopoverSupport::paintFrameBackground(*popover, platform::Color::sRGB(0, 0, 1));

    const auto frameView = popover->contentView()->window()->contentView()->superview();
    ASSERT_EQ(frameView->subviews().size(), 2u);
    auto* background = dynamic_cast<ThemedPopoverBackgroundView*>(frameView->subviews().front().get());
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->layer().backgroundColor, platform::Color::sRGB(0, 0, 1));
    EXPECT_EQ(background->frame(), frameView->bounds());
    EXPECT_EQ(background->autoresizing(), (platform::Autoresizing{true, true}));
}

TEST_F(WebViewSupportTest, CommandShiftVPastesPlainTextWhereTheFocusIs)
{
    PlainTextPasteShortcutMonitor monitor;
    monitor.start();
    monitor.start();
    auto& keys = *platform.keyEvents;
    EXPECT_EQ(keys.localMonitorCount(), 1u);
    window->addWebView(page);
    window->makeKeyAndOrderFront();
    platform.pasteboard->writeItems({{{{platform::PasteboardType::rtf, "{\\rtf1 bold}"},
                                       {platform::PasteboardType::plainText, "say \"hi\"\n\\ there"}}}});
    const auto press = [&](KeyModifiers modifiers, std::string character = "v") {
        return keys.deliverKeyEvent({.modifiers = modifiers, .characters = character,
                                     .charactersIgnoringModifiers = character, .windowNumber = window->windowNumber()});
    };
    const auto shiftCommand = KeyModifiers::shift | KeyModifiers::command;

    // Editable native text: pasted plain, and the key goes no further.
    auto editable = std::make_shared<platform::headless::HeadlessTextView>(platform.pasteboard, true);
    window->contentView()->addSubview(editable);
    ASSERT_TRUE(window->makeFirstResponder(editable));
    EXPECT_FALSE(press(shiftCommand | KeyModifiers::capsLock));
    EXPECT_EQ(editable->text(), "say \"hi\"\n\\ there");
    auto readOnly = std::make_shared<platform::headless::HeadlessTextView>(platform.pasteboard, false);
    window->contentView()->addSubview(readOnly);
    window->makeFirstResponder(readOnly);
    EXPECT_TRUE(press(shiftCommand));

    // A view inside the page: the page inserts the text, and the key goes on to it.
    auto inner = std::make_shared<platform::View>();
    page->addSubview(inner);
    window->makeFirstResponder(inner);
    EXPECT_EQ(PlainTextPasteShortcutMonitor::enclosingWebView(inner), page);
    EXPECT_TRUE(press(shiftCommand | KeyModifiers::option));
    EXPECT_TRUE(press(KeyModifiers::command));
    env.runUntilIdle();
    EXPECT_TRUE(page->pendingEvaluations().empty());
    EXPECT_TRUE(press(shiftCommand, "V"));
    env.runUntilIdle();
    ASSERT_EQ(page->pendingEvaluations().size(), 1u);
    EXPECT_EQ(page->pendingEvaluations()[0].script,
              R"(window.__nuvloPlainTextPaste && window.__nuvloPlainTextPaste.insert("say \"hi\"\n\\ there");)");

    // Only an image on the clipboard: nothing to insert.
    platform.pasteboard->clearContents();
    platform.pasteboard->setData(platform::PasteboardType::png, "PNG");
    EXPECT_TRUE(press(shiftCommand));
    env.runUntilIdle();
    EXPECT_EQ(page->pendingEvaluations().size(), 1u);
    monitor.stop();
    EXPECT_EQ(keys.localMonitorCount(), 0u);
}

} // namespace
} // namespace nuvlo::testing
