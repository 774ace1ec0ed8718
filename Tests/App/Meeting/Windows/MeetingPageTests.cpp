// Meeting pages on the session: the handshake, navigation, a dead content process, pages coming
// and going, the intents' refusals reaching every page, and the board's embedded copy.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "MeetingWindowsTest.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Pasteboard.h"
#include "Platform/View.h"
#include "Services/EventSocket/NativeCommandWindows.h"
#include "Support/Installed.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingAssistantWebView;
using meeting::MeetingPageAttachment;
using Events = std::vector<std::string>;

class MeetingPageTest : public MeetingWindowsTest {
protected:
    using Page = AttachedPage;

    MeetingPageTest()
    {
        writeMeetingPage(MeetingAssistantWebView::meetingEntry);
        writeMeetingPage(MeetingAssistantWebView::companionEntry);
    }

    Page openPage(const std::string& entry = MeetingAssistantWebView::meetingEntry) { return openAttachedPage(entry); }

    void ready(Page& page, boost::json::value version = 4)
    {
        postFromPage(*page.web, boost::json::object{{"type", "reactReady"}, {"protocolVersion", version}});
    }

    void intent(Page& page, std::string_view body, const std::string& entry = MeetingAssistantWebView::meetingEntry)
    {
        postFromPage(*page.web, boost::json::parse(body), entry);
    }
};

TEST_F(MeetingPageTest, OnlyProtocolFourFromThePagesMainFrameGetsASnapshot)
{
    auto page = openPage();
    ready(page, 3);
    ready(page, "4");
    postFromPage(*page.web, boost::json::object{{"type", "reactReady"}});
    postFromPage(*page.web, boost::json::object{{"type", "reactReady"}, {"protocolVersion", 4}},
                 MeetingAssistantWebView::meetingEntry, false);
    page.web->postScriptMessage(MeetingAssistantWebView::handlerName,
                                boost::json::object{{"type", "reactReady"}, {"protocolVersion", 4}},
                                FileURL::fromPath(meetingAssetPath("../MeetingAssistantWebAssetsX/index.html")), true);
    env.runUntilIdle();
    EXPECT_FALSE(pageEvent(*page.web, "snapshot"));
    EXPECT_FALSE(page.view->hasReceivedReady());

    ready(page, 4.0);
    const auto bodies = pageEventBodies(*page.web);
    const auto snapshot = std::find_if(bodies.begin(), bodies.end(),
                                       [](const auto& body) { return body.at("event").at("type") == "snapshot"; });
    ASSERT_NE(snapshot, bodies.end());
    EXPECT_EQ(snapshot->at("script"), "window.nuvloMeetingAssistant?.onEvent(event)");
    EXPECT_EQ(snapshot->at("event").at("revision"), 0);
    EXPECT_TRUE(page.view->hasReceivedReady());

    // Another page's ready answers only that page.
    auto other = openPage();
    ready(other);
    EXPECT_FALSE(pageEvent(*page.web, "snapshot"));
    EXPECT_TRUE(pageEvent(*other.web, "snapshot"));
}

TEST_F(MeetingPageTest, NavigationStaysBelowTheAssetFolder)
{
    auto page = openPage();
    using Policy = platform::NavigationPolicy;
    const auto decide = [&](const std::string& url) { return page.web->decidePolicy({.url = url}); };
    EXPECT_EQ(decide(FileURL::fromPath(meetingAssetPath("src/entries/meeting-assistant.html"))), Policy::allow);
    EXPECT_EQ(decide(FileURL::fromPath(meetingAssetPath("assets/app.js"))), Policy::allow);
    const auto folder = (*platform->mainBundle->resourcePath() / MeetingAssistantWebView::assetFolderName).string();
    EXPECT_EQ(decide(FileURL::fromPath(folder)), Policy::cancel);
    EXPECT_EQ(decide(FileURL::fromPath(folder + "/")), Policy::cancel);
    EXPECT_EQ(decide(FileURL::fromPath(folder + "X/index.html")), Policy::cancel);
    EXPECT_EQ(decide("https://example.com/"), Policy::cancel);
    EXPECT_EQ(decide(""), Policy::cancel);
}

TEST_F(MeetingPageTest, ADeadContentProcessReloadsAndTheNextReadyGetsAFreshSnapshot)
{
    auto page = openPage();
    ready(page);
    EXPECT_TRUE(pageEvent(*page.web, "snapshot"));
    const auto loads = page.web->loadCount();
    ASSERT_TRUE(page.web->terminateContentProcess());
    EXPECT_FALSE(page.view->hasReceivedReady());
    EXPECT_EQ(page.web->loadCount(), loads + 1);
    ready(page);
    const auto snapshot = pageEvent(*page.web, "snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at("revision"), 0);
}

TEST_F(MeetingPageTest, TheSessionLastsWhilePagesRemainAndTheNextStartsAfresh)
{
    auto first = openPage();
    auto second = openPage(MeetingAssistantWebView::companionEntry);
    ready(first);
    pageEvents(*first.web);
    first.attachment->detach();
    EXPECT_TRUE(coordinator->viewModel());
    intent(second, R"({"type":"cancelRecording"})", MeetingAssistantWebView::companionEntry);
    EXPECT_EQ(pageRefusals(*second.web), Events{"cancel_unavailable"});
    EXPECT_EQ(pageEvents(*first.web), Events{});

    second.attachment->detach();
    EXPECT_FALSE(coordinator->viewModel());
    EXPECT_FALSE(coordinator->bridgePublisher());
    EXPECT_TRUE(made[0]->isCleaningUp);

    auto third = openPage();
    ready(third);
    const auto snapshot = pageEvent(*third.web, "snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->at("revision"), 0);
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(MeetingPageTest, EveryRefusalReachesEveryPageWithItsCodeAndMessage)
{
    auto standalone = openPage();
    auto companion = openPage(MeetingAssistantWebView::companionEntry);
    ready(standalone);
    ready(companion);
    pageEvents(*standalone.web);
    pageEvents(*companion.web);
    model().transcriptionState.set(meeting::TranscriptionState::idle);
    struct Case {
        std::string body;
        std::string code;
        std::string message;
    };
    const std::vector<Case> cases{
        {R"({"type":"startNewMeeting"})", "", ""},
        {R"({"type":"resumeMeeting"})", "resume_unavailable", "That meeting cannot be resumed right now."},
        {R"({"type":"pauseRecording"})", "pause_unavailable", "Recording can be paused once capture is running."},
        {R"({"type":"resumeRecording"})", "resume_recording_unavailable", "There is no paused recording to resume."},
        {R"({"type":"cancelRecording"})", "cancel_unavailable", "There is no active recording to cancel."},
        {R"({"type":"dismissAutoEnd"})", "auto_end_unavailable", "There is no automatic end to cancel."},
        {R"({"type":"setLiveTranscription"})", "invalid_live_transcription",
         "The live transcription setting was malformed."},
        {R"({"type":"setLiveTranscription","enabled":1})", "invalid_live_transcription",
         "The live transcription setting was malformed."},
        {R"({"type":"setLiveEngine","engine":"LOCAL"})", "invalid_live_engine",
         "The live transcription engine was not recognized."},
        {R"({"type":"setLiveEngine","engine":5})", "invalid_live_engine",
         "The live transcription engine was not recognized."},
        {R"({"type":"setLiveEngine","engine":null})", "", ""},
        {R"({"type":"focusCompanionItem","itemId":")" + std::string(129, 'i') + R"("})", "focus_request_invalid",
         "That link could not be followed."},
        {R"({"type":"focusTranscript","itemId":"l1","startSeconds":12.5,"endSeconds":12})", "focus_request_invalid",
         "That link could not be followed."},
        {R"({"type":"focusTranscript","itemId":"l1","startSeconds":true,"endSeconds":12})", "focus_request_invalid",
         "That link could not be followed."},
        {R"({"type":"openCompanionAssistantSession"})", "companion_assistant_session_invalid",
         "That follow-up could not be opened."},
        {R"({"type":"openCompanionAssistantSession","instruction":" \n "})", "companion_assistant_session_invalid",
         "That follow-up could not be opened."},
        {R"({"type":"openCompanionAssistantSession","instruction":"Draft it","contextText":3})",
         "companion_assistant_session_invalid", "That follow-up could not be opened."},
        {R"({"type":"selectMeeting","meetingId":"gone"})", "stale_meeting", "That meeting is no longer available."},
        {R"({"type":"deleteMeeting"})", "stale_meeting", "That meeting is no longer available."},
        {R"({"type":"setSidebarCollapsed","collapsed":"yes"})", "invalid_sidebar_state", "The sidebar state was malformed."},
        {R"({"type":"setMeetingSearch","text":null})", "invalid_search", "The meeting search text was malformed."},
        {R"({"type":"updateMetadata","name":null})", "invalid_metadata", "Meeting metadata was malformed."},
        {R"({"type":"updateMetadata"})", "", ""},
        {R"({"type":"setAudioSource","enableMicrophone":1})", "invalid_audio_source",
         "The microphone selection was malformed."},
        {R"({"type":"setAudioSource","captureMode":"GlobalOutput"})", "invalid_audio_mode",
         "That audio capture mode is not supported."},
        {R"({"type":"setAudioSource","processId":3.9})", "", ""},
        {R"({"type":"setAudioSource","processId":4})", "stale_process", "That app is no longer available."},
        {R"({"type":"setAudioSource","processId":2147483648})", "invalid_process", "That app selection was malformed."},
        {R"({"type":"setAudioSource","processId":"42"})", "invalid_process", "That app selection was malformed."},
        {R"(FILTERS})", "", ""},
        {R"(UPPERFILTERS})", "invalid_search_filters", "The meeting search filters were malformed."},
        {R"(FILTERS,"startDate":"2024-05-01","endDate":"2024-04-30"})", "invalid_search_filters",
         "The meeting search filters were malformed."},
        {R"(FILTERS,"startDate":"2024-02-30"})", "invalid_search_filters", "The meeting search filters were malformed."},
        {R"({"type":"setMeetingSearchFilters","queryMode":"and"})", "invalid_search_filters",
         "The meeting search filters were malformed."},
        {R"({"type":"setPostProcessingModel","model":"large"})", "invalid_post_processing_model",
         "That transcript model is not available."},
        {R"({"type":"startPostProcessing","operation":"both"})", "post_processing_unavailable",
         "Transcript processing cannot start in the current state."},
        {R"({"type":"setAutomation","autoRetranscribeOnStop":1})", "invalid_automation",
         "The automation configuration was malformed."},
        {R"({"type":"setAutomation","autoAnalyzeModes":["summary","custom"]})", "invalid_automation_mode",
         "One or more automatic analysis modes are unsupported."},
        {R"({"type":"setAutomation","autoAnalyzeModes":"summary"})", "invalid_automation_mode",
         "One or more automatic analysis modes are unsupported."},
        {R"({"type":"setAutomation","autoAnalyzeModes":[]})", "", ""},
        {R"({"type":"setAutomation","autoAnalyzeTiming":"during"})", "invalid_analysis_timing",
         "Automatic analysis timing must be before or after re-transcription."},
        {R"({"type":"setAnalysisConfiguration","modes":["summary","custom"]})", "", ""},
        {R"({"type":"setAnalysisConfiguration","modes":["Summary"]})", "invalid_analysis_mode",
         "One or more analysis modes are unsupported."},
        {R"({"type":"setAnalysisConfiguration","isExpanded":"yes"})", "invalid_analysis_configuration",
         "The analysis configuration was malformed."},
        {R"({"type":"setAnalysisConfiguration","modelId":null})", "invalid_analysis_model",
         "That analysis model is no longer available."},
        {R"({"type":"startAnalysis"})", "analysis_unavailable", "Analysis cannot start with the current selection."},
        {R"({"type":"viewAnalysis","filename":"a.json"})", "analysis_not_found", "That analysis is no longer available."},
        {R"({"type":"retryAnalysisModes","filename":"a.json","modes":["later"]})", "invalid_retry_modes",
         "One or more retry modes are unsupported."},
        // Dropped without a word.
        {R"({"type":"copyText"})", "", ""},
        {R"({"type":"viewAnalysis","filename":""})", "", ""},
        {R"({"type":"deleteAnalysis","filename":"a.json"})", "", ""},
        {R"({"type":"retryAnalysisModes","filename":"a.json","modes":[]})", "", ""},
        {R"({"type":"promoteProposalToTodo","proposalId":""})", "", ""},
        {R"({"type":"openProposalTodo","todoId":""})", "", ""},
        {R"({"type":"exportAnalysis","text":"x"})", "", ""},
        {R"({"type":"noSuchIntent"})", "", ""},
        {R"({"type":7})", "", ""},
        {R"(["toggleRecording"])", "", ""},
    };
    audio::AudioProcess offered;
    offered.id = 3;
    model().availableAudioProcesses.set({{"apps", "Apps", {offered}}});
    const std::string filters = R"({"type":"setMeetingSearchFilters","queryMode":"and","name":"","nameMode":"and","purpose":"","purposeMode":"and","participants":"","participantsMode":"and","transcript":"","transcriptMode":"and","source":"","sourceMode":"and","processing":"any","analysis":"any")";
    for (auto [body, code, message] : cases) {
        if (body.starts_with("UPPERFILTERS")) {
            auto upper = filters;
            upper.replace(upper.find(R"("queryMode":"and")"), 17, R"("queryMode":"AND")");
            body.replace(0, std::string_view("UPPERFILTERS").size(), upper);
        } else if (body.starts_with("FILTERS")) {
            body.replace(0, std::string_view("FILTERS").size(), filters);
        }
        SCOPED_TRACE(body);
        intent(companion, body, MeetingAssistantWebView::companionEntry);
        for (auto* page : {&standalone, &companion}) {
            const auto event = pageEvent(*page->web, "validationError");
            if (code.empty()) {
                EXPECT_FALSE(event);
                continue;
            }
            ASSERT_TRUE(event);
            EXPECT_EQ(event->at("validationErrorCode"), code.c_str());
            EXPECT_EQ(event->at("validationErrorMessage"), message.c_str());
        }
    }
}

TEST_F(MeetingPageTest, AutomationAndAnalysisSettingsApplyWholeOrNotAtAll)
{
    auto page = openPage();
    ready(page);
    pageEvents(*page.web);
    auto& vm = model();
    intent(page, R"({"type":"setAutomation","autoRetranscribeOnStop":true,"autoAnalyzeTiming":"during"})");
    EXPECT_FALSE(vm.sessionAutoRetranscribeOnStop.get());
    intent(page, R"({"type":"setAutomation","autoAnalyzeOnComplete":true,"autoAnalyzeModes":["summary","custom"]})");
    EXPECT_FALSE(vm.sessionAutoAnalyzeOnComplete.get());
    EXPECT_EQ(pageRefusals(*page.web), (Events{"invalid_analysis_timing", "invalid_automation_mode"}));
    intent(page, R"({"type":"setAutomation","autoAnalyzeOnComplete":true,"autoAnalyzeModes":["summary","summary"],
        "autoAnalyzeCustomInstructions":"","autoAnalyzeTiming":"before"})");
    EXPECT_TRUE(vm.sessionAutoAnalyzeOnComplete.get());
    EXPECT_EQ(vm.sessionAutoAnalyzeModes.get(), (std::vector<std::string>{"summary", "summary"}));
    EXPECT_EQ(vm.sessionAutoAnalyzeTiming.get(), "before");
    EXPECT_FALSE(vm.sessionAutoRetranscribeOnStop.get());

    ReasoningModelInfoVM offered;
    offered.id = "local-small";
    vm.localAnalysisModels.set({offered});
    intent(page, R"({"type":"setAnalysisConfiguration","modes":["summary","custom","summary"],"modelId":"gone"})");
    EXPECT_TRUE(vm.selectedAnalysisModes.get().empty());
    intent(page, R"({"type":"setAnalysisConfiguration","modes":["summary","custom","summary"],"modelId":"local-small",
        "customInstructions":"Risks only","isExpanded":true})");
    EXPECT_EQ(vm.selectedAnalysisModes.get(), (std::set<AnalysisMode>{AnalysisMode::summary, AnalysisMode::custom}));
    EXPECT_EQ(vm.selectedAnalysisModelId.get(), "local-small");
    EXPECT_EQ(vm.analysisCustomInstructions.get(), "Risks only");
    EXPECT_TRUE(vm.isAnalysisSectionExpanded.get());
    // Recording, and then without a transcript.
    startRecording();
    intent(page, R"({"type":"startAnalysis"})");
    EXPECT_EQ(pageRefusals(*page.web), (Events{"invalid_analysis_model", "analysis_unavailable"}));

    vm.availableModels.set({"base", "large"});
    intent(page, R"({"type":"setPostProcessingModel","model":"large"})");
    EXPECT_EQ(vm.postProcessingModel.get(), "large");
    vm.isPostProcessing.set(true);
    intent(page, R"({"type":"setPostProcessingModel","model":"base"})");
    EXPECT_EQ(vm.postProcessingModel.get(), "large");
    EXPECT_EQ(pageRefusals(*page.web), Events{"invalid_post_processing_model"});
}

TEST_F(MeetingPageTest, ARetryNamesTheResultShownLast)
{
    auto page = openPage();
    ready(page);
    meeting::MeetingAnalysisResultDTO shown;
    shown.filename = "b.json";
    shown.customInstructions = "Risks only";
    coordinator->bridgePublisher()->publishAnalysisResult(shown, nullptr);
    pageEvents(*page.web);
    intent(page, R"({"type":"retryAnalysisModes","filename":"a.json","modes":["summary"]})");
    intent(page, R"({"type":"retryAnalysisModes","filename":"b.json","modes":["summary","later"]})");
    EXPECT_EQ(pageRefusals(*page.web), (Events{"stale_analysis", "invalid_retry_modes"}));
}

TEST_F(MeetingPageTest, RecordingIntentsFollowTheRecordersState)
{
    auto page = openPage();
    ready(page);
    pageEvents(*page.web);
    // Models still loading.
    intent(page, R"({"type":"toggleRecording"})");
    EXPECT_EQ(pageRefusals(*page.web), Events{"recording_unavailable"});

    model().transcriptionState.set(meeting::TranscriptionState::idle);
    model().isViewingPastMeeting.set(true);
    intent(page, R"({"type":"toggleRecording"})");
    EXPECT_EQ(pageRefusals(*page.web), Events{"recording_unavailable"});
    model().isViewingPastMeeting.set(false);

    const auto generation = coordinator->bridgePublisher()->selectionGeneration();
    intent(page, R"({"type":"startNewMeeting"})");
    EXPECT_EQ(coordinator->bridgePublisher()->selectionGeneration(), generation + 1);
    pageEvents(*page.web);

    startRecording();
    pageEvents(*page.web);
    intent(page, R"({"type":"startNewMeeting"})");
    EXPECT_EQ(pageRefusals(*page.web), Events{"recording_active"});
    EXPECT_EQ(coordinator->bridgePublisher()->selectionGeneration(), generation + 1);
    intent(page, R"({"type":"pauseRecording"})");
    EXPECT_TRUE(model().isCapturePaused.get());
    pageEvents(*page.web);
    intent(page, R"({"type":"pauseRecording"})");
    EXPECT_EQ(pageRefusals(*page.web), Events{"pause_unavailable"});

    std::vector<std::vector<meeting::LiveTranscriptionViewModel::StopAutomationStep>> plans;
    auto following = model().stopAutomationSteps.subscribe([&](const auto& steps) { plans.push_back(steps); });
    intent(page, R"({"type":"toggleRecording"})");
    EXPECT_FALSE(model().isRecording.get());
    EXPECT_EQ(plans.size(), 1u);
}

TEST_F(MeetingPageTest, AStartStillConnectingRefusesAPauseAResumeAndANewMeeting)
{
    auto page = openPage();
    ready(page);
    pageEvents(*page.web);
    model().transcriptionState.set(meeting::TranscriptionState::idle);
    model().isViewingPastMeeting.set(true);
    // The start waits for its settings, on the clock.
    backend->script("GET", "/settings/transcription",
                    {ScriptedAnswer::json(200, settingsJSON).after(std::chrono::seconds(5))});
    StartedTask<void> start(model().startRecording());
    env.runUntilIdle();
    ASSERT_TRUE(model().isStartingRecording());
    intent(page, R"({"type":"resumeMeeting"})");
    intent(page, R"({"type":"startNewMeeting"})");
    intent(page, R"({"type":"pauseRecording"})");
    EXPECT_EQ(pageRefusals(*page.web), (Events{"resume_unavailable", "recording_active", "pause_unavailable"}));
    model().stopRecording(false);
    env.fastForwardBy(std::chrono::seconds(6));
    EXPECT_TRUE(start.done());
}

// The page's resume of a meeting with no next part is refused as any unavailable resume is, and
// nothing is sent.
TEST_F(MeetingPageTest, AMeetingWhosePartsEndAtTheLargestIndexIsNotResumed)
{
    auto page = openPage();
    ready(page);
    pageEvents(*page.web);
    model().transcriptionState.set(meeting::TranscriptionState::idle);
    for (const char* last : {"2147483647", "9223372036854775807"}) {
        SCOPED_TRACE(last);
        model().meetings.set({json::decodeJSON<MeetingListItem>(
            std::string(R"({"id":"g","name":"G","participants":[],"start_time":"2024-05-01T10:00:00Z","is_post_processed":true,)")
            + R"("members":[{"id":"a","is_post_processed":true,"recording_part_index":)" + last + "}]}")});
        model().selectedMeetingId.set("g");
        model().isViewingPastMeeting.set(true);
        intent(page, R"({"type":"resumeMeeting"})");
        EXPECT_EQ(pageRefusals(*page.web), Events{"resume_unavailable"});
        EXPECT_FALSE(model().isRecording.get());
        EXPECT_TRUE(backend->sockets().empty());
    }
}

TEST_F(MeetingPageTest, CopiedTextIsPlainAndARichCopyLosesItsMarkersButGetsNoRTF)
{
    auto page = openPage();
    auto& pasteboard = *platform->pasteboard;
    intent(page, R"({"type":"copyText","text":"**Weekly** sync"})");
    EXPECT_EQ(pasteboard.data(platform::PasteboardType::plainText), "**Weekly** sync");
    intent(page, R"({"type":"copyText","text":"**Weekly** sync","rich":true})");
    EXPECT_EQ(pasteboard.data(platform::PasteboardType::plainText), "Weekly sync");
    EXPECT_FALSE(pasteboard.data(platform::PasteboardType::rtf));
    intent(page, R"({"type":"copyText","rich":true})");
    EXPECT_EQ(pasteboard.data(platform::PasteboardType::plainText), "Weekly sync");
}

TEST_F(MeetingPageTest, TheBoardsCopyIsEmbeddedAndIgnoresWindowRequests)
{
    auto board = std::make_shared<platform::View>();
    board->setFlipped(true);
    board->setFrame({{0, 0}, {1000, 700}});
    auto host = MeetingAssistantEmbeddedHost::make(board, 48, 4, coordinator);
    const auto web = lastWebView();
    EXPECT_EQ(host->clippingContainer()->frame(), (platform::Rect{{4, 48}, {988, 644}}));
    EXPECT_EQ(host->clippingContainer()->layer().maskedCorners, (platform::CornerMask{false, false, false, true}));
    EXPECT_EQ(host->clippingContainer()->layer().cornerRadius, 16);
    EXPECT_EQ(MeetingPresentationCoordinator::shared().activeEmbeddedHost.lock(), host);
    bool embeddedMark = false;
    bool revealOff = false;
    for (const auto& script : web->configuration().userContentController->userScripts()) {
        embeddedMark |= script.source == "document.documentElement.dataset.meetingAssistantEmbedded = 'true';";
        revealOff |= script.source == "window.nuvloBlueprintReveal = false;";
    }
    EXPECT_TRUE(embeddedMark);
    EXPECT_TRUE(revealOff);

    postFromPage(*web, boost::json::object{{"type", "closeWindow"}});
    const auto texts = loggedTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "[ERROR] [MeetingAssistantEmbeddedHost] Unexpected closeWindow from embedded surface"),
              texts.end());
    EXPECT_EQ(host->clippingContainer()->superview(), board);

    // A newer host stays the active one when the older goes.
    auto newer = MeetingAssistantEmbeddedHost::make(board, 48, 4, coordinator);
    host->tearDown();
    EXPECT_EQ(MeetingPresentationCoordinator::shared().activeEmbeddedHost.lock(), newer);
    EXPECT_TRUE(coordinator->viewModel());
    newer->tearDown();
    host->tearDown();
    EXPECT_FALSE(coordinator->viewModel());
    EXPECT_FALSE(MeetingPresentationCoordinator::shared().activeEmbeddedHost.lock());
}

// The application's settings window, as the launch installs it.
struct RecordedSettingsWindows final : NativeCommandWindows {
    void openSettings(std::optional<std::string> tab) override { opened.push_back(tab.value_or("")); }
    std::vector<std::string> opened;
};

// The page's settings button opens the application's one settings window, the one its menu shows,
// never a second one of the process's own.
TEST_F(MeetingPageTest, TheSettingsButtonOpensTheApplicationsSettingsWindow)
{
    const auto windows = std::make_shared<RecordedSettingsWindows>();
    Installed<NativeCommandWindows>::install(windows);
    auto page = openPage();
    ready(page);
    intent(page, R"({"type":"openAppSettings"})");
    env.runUntilIdle();
    Installed<NativeCommandWindows>::install(nullptr);
    EXPECT_EQ(windows->opened, std::vector<std::string>{""});
}

} // namespace
} // namespace nuvlo::testing
