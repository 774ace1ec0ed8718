// The analysis window: its panel, its page on the session, collapsing, rich copies and the save
// panel of the export, a failed save; and the analysis intents that reach the backend.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <boost/json/parse.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingAnalysisMarkdownExport.h"
#include "App/Meeting/Windows/MeetingAnalysisWebWindowController.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "MeetingWindowsTest.h"
#include "Platform/Headless/HeadlessAlert.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "Platform/Headless/HeadlessFileSystem.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Platform/Pasteboard.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingAnalysisWebWindowController;
using AnalysisEvents = std::vector<std::string>;

class MeetingAnalysisWindowTest : public MeetingWindowsTest {
protected:
    MeetingAnalysisWindowTest()
    {
        useFixtureProposalStores();
        writeMeetingPage(MeetingAnalysisWebWindowController::analysisEntry);
    }

    static meeting::MeetingAnalysisResultDTO weeklySync()
    {
        meeting::MeetingAnalysisResultDTO result;
        result.meetingName = "Weekly sync";
        result.analyzedAt = "2024-05-01T10:00:00Z";
        result.modelUsed = "qwen";
        result.summary = "Shipped.";
        return result;
    }

    MeetingAnalysisWebWindowController& controller() { return coordinator->analysisWindowController(); }

    // The page of the window opened last; posts come from the analysis entry.
    std::shared_ptr<platform::headless::HeadlessWebView> openWindow(std::optional<meeting::MeetingAnalysisResultDTO> result)
    {
        if (result)
            coordinator->showAnalysisResult(*result);
        else
            controller().show(std::nullopt);
        env.runUntilIdle();
        return lastWebView();
    }

    void fromPage(platform::headless::HeadlessWebView& page, std::string_view body)
    {
        postFromPage(page, boost::json::parse(body), MeetingAnalysisWebWindowController::analysisEntry);
    }

    std::shared_ptr<platform::headless::HeadlessSavePanel> runningSavePanel() const
    {
        const auto& panels = platform->filePanels->savePanels();
        return panels.empty() || !panels.back()->isRunning() ? nullptr : panels.back();
    }

    std::string exportPath(const std::string& name) const { return (home.path() / name).string(); }

    static std::optional<std::string> fileText(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return std::nullopt;
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(MeetingAnalysisWindowTest, TheWindowIsAFloatingPanelWithItsPageOnTheSession)
{
    const auto page = openWindow(weeklySync());
    const auto window = controller().window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "Meeting Analysis");
    EXPECT_EQ(window->frame().size, (platform::Size{600, 700}));
    EXPECT_EQ(window->sizeLimits().minSize, (platform::Size{520, 420}));
    EXPECT_TRUE(window->style().isPanel);
    EXPECT_TRUE(window->style().borderless);
    EXPECT_TRUE(window->style().resizable);
    EXPECT_EQ(window->level(), platform::WindowLevel::floating);
    EXPECT_EQ(window->traits().collectionBehavior,
              (platform::WindowCollectionBehavior{.canJoinAllSpaces = true, .ignoresCycle = true, .fullScreenAuxiliary = true}));
    EXPECT_TRUE(window->traits().movableByBackground);
    EXPECT_FALSE(window->traits().hasShadow);
    EXPECT_FALSE(window->traits().isOpaque);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(page->url(), FileURL::fromPath(meetingAssetPath(MeetingAnalysisWebWindowController::analysisEntry)));
    EXPECT_EQ(coordinator->presentations().size(), 1u);
    EXPECT_EQ(controller().pendingResult()->meetingName, "Weekly sync");

    fromPage(*page, R"({"type":"reactReady","protocolVersion":4})");
    const auto snapshot = pageEvent(*page, "snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at("analysisResult").at("meetingName"), "Weekly sync");

    // Shown again: raised, the copy replaced, nothing sent and nothing reloaded.
    window->miniaturize();
    const auto loads = page->loadCount();
    controller().show(std::nullopt);
    env.runUntilIdle();
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_EQ(controller().window(), window);
    EXPECT_FALSE(controller().pendingResult());
    EXPECT_EQ(page->loadCount(), loads);
    // Only the window's own visibility reports.
    for (const auto& event : pageEvents(*page))
        EXPECT_NE(event.find("nuvlo-window-visibility"), std::string::npos) << event;

    // Other intents go to the session.
    fromPage(*page, R"({"type":"startAnalysis"})");
    EXPECT_EQ(pageRefusals(*page), AnalysisEvents{"analysis_unavailable"});
}

TEST_F(MeetingAnalysisWindowTest, ClosingDetachesAndTheNextShowOpensAFreshWindowAndPage)
{
    const auto page = openWindow(weeklySync());
    const auto window = controller().window();
    fromPage(*page, R"({"type":"closeWindow"})");
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(coordinator->presentations().empty());
    EXPECT_FALSE(coordinator->viewModel());
    EXPECT_FALSE(controller().window());

    const auto again = openWindow(weeklySync());
    EXPECT_NE(again, page);
    EXPECT_NE(controller().window(), window);
    fromPage(*again, R"({"type":"reactReady","protocolVersion":4})");
    const auto snapshot = pageEvent(*again, "snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at("revision"), 0);
    EXPECT_EQ(pageEvents(*page), AnalysisEvents{});

    // Command-W closes the panel as well.
    const auto reopened = controller().window();
    auto& headless = dynamic_cast<platform::headless::HeadlessWindow&>(*reopened);
    EXPECT_TRUE(headless.performKeyEquivalent({.modifiers = platform::KeyModifiers::command,
                                               .characters = "w",
                                               .charactersIgnoringModifiers = "w",
                                               .windowNumber = reopened->windowNumber()}));
    EXPECT_TRUE(reopened->isClosed());
    EXPECT_FALSE(coordinator->viewModel());
}

TEST_F(MeetingAnalysisWindowTest, ACoordinatorLetGoWithItsWindowOpenIsFreedAndTheWindowClosesWithIt)
{
    openWindow(weeklySync());
    const auto window = controller().window();
    const std::weak_ptr<meeting::MeetingSessionCoordinator> released = coordinator;
    coordinator.reset();
    EXPECT_FALSE(released.lock());
    EXPECT_TRUE(window->isClosed());
}

TEST_F(MeetingAnalysisWindowTest, ACollapseShrinksToTheCompactSizeAndFreesTheTrailingDragArea)
{
    const auto page = openWindow(weeklySync());
    const auto window = controller().window();
    const auto expanded = window->frame();
    const auto& view = *controller().meetingWebView();
    // 100 points in from the strip's trailing edge.
    const auto trailingPointDrags = [&] {
        const auto& strip = *view.dragArea();
        return strip.isHit({strip.bounds().size.width - 100, 10});
    };
    EXPECT_FALSE(trailingPointDrags());

    fromPage(*page, R"({"type":"toggleWindowCollapse","collapsed":true})");
    env.fastForwardBy(std::chrono::seconds(1));
    EXPECT_TRUE(controller().collapseController()->isCollapsed());
    EXPECT_EQ(window->frame().size, (platform::Size{280, 64}));
    EXPECT_TRUE(trailingPointDrags());

    fromPage(*page, R"({"type":"toggleWindowCollapse","collapsed":false})");
    env.fastForwardBy(std::chrono::seconds(1));
    EXPECT_EQ(window->frame(), expanded);
    EXPECT_FALSE(trailingPointDrags());
}

TEST_F(MeetingAnalysisWindowTest, ARichCopyAddsRTFOnlyForTextWithAMarkdownSpan)
{
    const auto page = openWindow(weeklySync());
    auto& pasteboard = *platform->pasteboard;
    struct Case {
        std::string body;
        std::string plain;
        bool rtf;
    };
    for (const auto& [body, plain, rtf] : std::vector<Case>{
             {R"({"type":"copyText","text":"**Weekly** sync","rich":true})", "Weekly sync", true},
             {R"({"type":"copyText","text":"Weekly sync","rich":true})", "Weekly sync", false},
             {R"({"type":"copyText","text":"**Weekly** sync"})", "**Weekly** sync", false},
             {R"({"type":"copyText","text":"**Weekly** sync","rich":"yes"})", "**Weekly** sync", false},
             // No text: the pasteboard keeps what it had.
             {R"({"type":"copyText","rich":true})", "**Weekly** sync", false},
         }) {
        SCOPED_TRACE(body);
        fromPage(*page, body);
        EXPECT_EQ(pasteboard.data(platform::PasteboardType::plainText), plain);
        EXPECT_EQ(pasteboard.data(platform::PasteboardType::rtf).has_value(), rtf);
    }
    EXPECT_EQ(pageEvents(*page), AnalysisEvents{});
}

TEST_F(MeetingAnalysisWindowTest, AnExportOffersTheMeetingsNameAndWritesItsMarkdownExactly)
{
    const auto page = openWindow(weeklySync());
    fromPage(*page, R"({"type":"exportAnalysis"})");
    auto panel = runningSavePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->nameFieldStringValue(), "Weekly sync-analysis.md");
    EXPECT_EQ(panel->allowedContentTypes(), std::vector<std::string>{"public.plain-text"});
    EXPECT_EQ(panel->level(), platform::WindowLevel::modalPanel);
    EXPECT_FALSE(panel->sheetWindowNumber());
    const auto path = exportPath("Weekly sync-analysis.md");
    panel->choose({FileURL::fromPath(path)});
    EXPECT_EQ(fileText(path), "# Weekly sync\n\n*Analyzed: 2024-05-01T10:00:00Z*\n\n*Model: qwen*\n\n## Summary\n\nShipped.");

    // The page's own text, as it is, under the name it suggests or the default one.
    fromPage(*page, R"({"type":"exportAnalysis","text":"# Notes\n"})");
    panel = runningSavePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->nameFieldStringValue(), "meeting-analysis.md");
    panel->choose({FileURL::fromPath(exportPath("notes.md"))});
    EXPECT_EQ(fileText(exportPath("notes.md")), "# Notes\n");
    fromPage(*page, R"({"type":"exportAnalysis","text":"x","filenameSuggestion":"Sync notes.md"})");
    panel = runningSavePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->nameFieldStringValue(), "Sync notes.md");
    panel->cancel();
    EXPECT_FALSE(fileText(exportPath("Sync notes.md")));

    // While a stored analysis loads there is nothing to export.
    controller().show(std::nullopt);
    const auto panels = platform->filePanels->savePanels().size();
    fromPage(*page, R"({"type":"exportAnalysis"})");
    EXPECT_EQ(platform->filePanels->savePanels().size(), panels);
    EXPECT_EQ(pageEvents(*page), AnalysisEvents{});
}

TEST_F(MeetingAnalysisWindowTest, ASaveConfirmedAfterTheWindowClosedIsStillWritten)
{
    const auto page = openWindow(weeklySync());
    fromPage(*page, R"({"type":"exportAnalysis"})");
    const auto panel = runningSavePanel();
    ASSERT_TRUE(panel);
    fromPage(*page, R"({"type":"closeWindow"})");
    env.runUntilIdle();
    EXPECT_FALSE(controller().window());
    const auto path = exportPath("later.md");
    panel->choose({FileURL::fromPath(path)});
    EXPECT_EQ(fileText(path), meeting::MeetingAnalysisMarkdownExport::exportMarkdown(weeklySync()));
}

TEST_F(MeetingAnalysisWindowTest, AFailedSaveIsLoggedAndShownButThePageIsNotTold)
{
    const auto page = openWindow(weeklySync());
    pageEvents(*page);
    const auto folder = home.path() / "locked";
    std::filesystem::create_directories(folder);
    platform->fileSystem->injectFault(folder, platform::headless::FileOperation::write);
    fromPage(*page, R"({"type":"exportAnalysis"})");
    const auto path = (folder / "Weekly sync-analysis.md").string();
    runningSavePanel()->choose({FileURL::fromPath(path)});
    env.runUntilIdle();

    EXPECT_FALSE(fileText(path));
    const auto alert = platform->alerts->runningAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->messageText(), "The analysis could not be saved.");
    EXPECT_NE(alert->informativeText().find(path), std::string::npos);
    const auto texts = loggedTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "[ERROR] [MeetingAnalysisWebWindowController] Failed to save analysis to " + path + ": "
                            + alert->informativeText()),
              texts.end());
    alert->pressButton("OK");
    env.runUntilIdle();
    EXPECT_EQ(pageEvents(*page), AnalysisEvents{});
}

// The analysis intents the session accepts, against the stand-in.
using MeetingAnalysisIntentTest = MeetingAnalysisWindowTest;

TEST_F(MeetingAnalysisIntentTest, StartPostProcessingRunsTheChosenOperationAsTheUsersOwn)
{
    const auto page = openWindow(std::nullopt);
    auto& vm = model();
    vm.microphoneMeetingId.set("mic-1");
    vm.hasRecordedAudio.set(true);
    vm.postProcessingModel.set("whisper-large");
    backend->script("POST", "/meetings/mic-1/post-process", {ScriptedAnswer::json(500, R"({"detail":"boom"})")});
    std::vector<bool> automatic;
    auto tap = vm.postProcessingStartedAutomatically.subscribeToChanges([&](bool value) { automatic.push_back(value); });
    fromPage(*page, R"({"type":"startPostProcessing","operation":"transcribe"})");
    waitFor([&] { return !requestsTo("/meetings/mic-1/post-process").empty() && !vm.isPostProcessing.get(); });
    EXPECT_EQ(boost::json::parse(requestsTo("/meetings/mic-1/post-process").at(0).body),
              boost::json::parse(R"({"model":"whisper-large","operation":"transcribe"})"));
    EXPECT_EQ(vm.postProcessingMessage.get(), "Transcript tools complete for all sources");
    EXPECT_EQ(std::count(automatic.begin(), automatic.end(), true), 0);
    EXPECT_EQ(pageRefusals(*page), AnalysisEvents{});
}

TEST_F(MeetingAnalysisIntentTest, StartAnalysisAsksTheBackendWithTheChosenModesAndModel)
{
    const auto page = openWindow(std::nullopt);
    auto& vm = model();
    vm.microphoneMeetingId.set("m1");
    vm.hasTranscription.set(true);
    vm.selectedAnalysisModes.set({AnalysisMode::summary});
    vm.selectedAnalysisModelId.set("q-a");
    backend->script("POST", "/meetings/m1/analyze", {ScriptedAnswer::json(201, R"({"status":"started"})")});
    fromPage(*page, R"({"type":"startAnalysis"})");
    waitFor([&] { return !requestsTo("/meetings/m1/analyze").empty() && !vm.isAnalyzing.get(); });
    EXPECT_EQ(boost::json::parse(requestsTo("/meetings/m1/analyze").at(0).body),
              boost::json::parse(R"({"model_id":"q-a","analysis_modes":["summary"]})"));
    EXPECT_EQ(vm.analysisMessage.get(), "Error: Failed to start analysis");
    EXPECT_EQ(pageRefusals(*page), AnalysisEvents{});
}

TEST_F(MeetingAnalysisIntentTest, ViewAnalysisLoadsTheStoredResultIntoTheWindow)
{
    const auto page = openWindow(std::nullopt);
    fromPage(*page, R"({"type":"reactReady","protocolVersion":4})");
    pageEvents(*page);
    auto& vm = model();
    vm.selectedMeetingId.set("m1");
    vm.analysisHistory.set({{"2024-05-01T10:00:00Z", "a.json", {"summary"}, "qwen"}});
    backend->script("GET", "/meetings/m1/analyses/a.json",
                    {ScriptedAnswer::json(200, R"({"meeting_id":"m1","analyzed_at":"2024-05-01T10:00:00Z","model_used":"qwen",)"
                                               R"("modes_analyzed":["summary"],"summary":"Shipped.","transcript_duration":45,)"
                                               R"("speaker_count":2,"processing_time":3.25})")});
    fromPage(*page, R"({"type":"viewAnalysis","filename":"a.json"})");
    waitFor([&] { return !vm.isLoadingAnalysisResult.get() && controller().pendingResult(); });
    EXPECT_EQ(requestsTo("/meetings/m1/analyses/a.json").size(), 1u);
    EXPECT_EQ(controller().pendingResult()->filename, "a.json");
    EXPECT_EQ(controller().pendingResult()->summary, "Shipped.");
    EXPECT_EQ(lastWebView(), page);
    const auto events = pageEvents(*page);
    EXPECT_NE(std::find(events.begin(), events.end(), "analysisResultDelta"), events.end());
    EXPECT_EQ(pageRefusals(*page), AnalysisEvents{});
}

TEST_F(MeetingAnalysisIntentTest, DeleteAnalysisDeletesTheFileOfTheShownMeetingAndReloadsItsList)
{
    const auto page = openWindow(std::nullopt);
    auto& vm = model();
    vm.selectedMeetingId.set("m1");
    vm.analysisHistory.set({{"2024-05-02T10:00:00Z", "b.json", {"summary"}, "qwen"},
                            {"2024-05-01T10:00:00Z", "a.json", {"summary"}, "qwen"}});
    backend->script("DELETE", "/meetings/m1/analyses/a.json", {ScriptedAnswer::json(200, "{}")});
    backend->script("GET", "/meetings/m1/analyses",
                    {ScriptedAnswer::json(200, R"([{"timestamp":"2024-05-02T10:00:00Z","filename":"b.json","modes":["summary"],"model_used":"qwen"}])")});
    fromPage(*page, R"({"type":"deleteAnalysis","filename":"a.json"})");
    waitFor([&] { return vm.analysisHistory.get().size() == 1; });
    EXPECT_EQ(requestsTo("/meetings/m1/analyses/a.json").size(), 1u);
    EXPECT_EQ(requestsTo("/meetings/m1/analyses/a.json").at(0).method, "DELETE");
    EXPECT_EQ(vm.analysisHistory.get().at(0).filename, "b.json");
    EXPECT_EQ(pageRefusals(*page), AnalysisEvents{});
}

// The deletion answers after the person moved on: the list shown then is not the deleted file's
// meeting's, so it stays as it is, and nothing is loading.
TEST_F(MeetingAnalysisIntentTest, ADeletionThatAnswersAfterAnotherMeetingIsShownLeavesThatMeetingsList)
{
    struct Row {
        const char* name;
        std::optional<std::string> shownAfter;
        std::vector<AnalysisMetadataEntry> listAfter;
    };
    const std::vector<Row> rows{
        {"another meeting opened", "m2", {{"2024-05-03T10:00:00Z", "m2.json", {"summary"}, "qwen"}}},
        {"a new meeting", std::nullopt, {}},
    };
    const auto filenames = [](const std::vector<AnalysisMetadataEntry>& entries) {
        std::vector<std::string> names;
        for (const auto& entry : entries)
            names.push_back(entry.filename);
        return names;
    };
    const auto page = openWindow(std::nullopt);
    auto& vm = model();
    backend->script("DELETE", "/meetings/m1/analyses/a.json",
                    {ScriptedAnswer::json(200, "{}").after(std::chrono::seconds(2))});
    backend->script("GET", "/meetings/m1/analyses",
                    {ScriptedAnswer::json(200, R"([{"timestamp":"2024-05-02T10:00:00Z","filename":"b.json","modes":["summary"],"model_used":"qwen"}])")});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        vm.selectedMeetingId.set("m1");
        vm.analysisHistory.set({{"2024-05-02T10:00:00Z", "b.json", {"summary"}, "qwen"},
                                {"2024-05-01T10:00:00Z", "a.json", {"summary"}, "qwen"}});
        fromPage(*page, R"({"type":"deleteAnalysis","filename":"a.json"})");
        env.fastForwardBy(std::chrono::seconds(1));
        vm.selectedMeetingId.set(row.shownAfter);
        vm.analysisHistory.set(row.listAfter);
        env.fastForwardBy(std::chrono::seconds(5));
        EXPECT_EQ(filenames(vm.analysisHistory.get()), filenames(row.listAfter));
        EXPECT_FALSE(vm.isLoadingAnalysisHistory.get());
    }
    EXPECT_EQ(requestsTo("/meetings/m1/analyses/a.json").size(), rows.size());
    EXPECT_EQ(pageRefusals(*page), AnalysisEvents{});
}

} // namespace
} // namespace nuvlo::testing
