// The board page's native services: voice turns uploaded for their transcription, file pickers,
// drops and pasted images, previews with the inline-preview grants, and the embedded surfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "App/AgentTaskResult/AgentTaskResultPresentationCoordinator.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/Board/NuvloBoardFiles.h"
#include "App/Board/NuvloBoardSurfaces.h"
#include "App/Board/NuvloBoardTest.h"
#include "App/Board/NuvloBoardVoiceCapture.h"
#include "App/Board/NuvloBoardWebView.h"
#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"
#include "App/Meeting/Windows/MeetingAssistantEmbeddedHost.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Platform/Bitmap.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Headless/HeadlessFilePanels.h"
#include "Platform/URLSchemeHandler.h"
#include "Platform/WebView.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/Base64.h"
#include "Support/DroppedFileURLs.h"
#include "Support/RunProfileValues.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Events = std::vector<boost::json::object>;

constexpr const char* homeTranscribe = "/api/v1/nuvlo-board/home/transcribe";

class NuvloBoardAreas : public NuvloBoardTest {
protected:
    std::shared_ptr<NuvloBoardWebView> host = NuvloBoardWebView::make(
        std::nullopt, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt, NuvloBoardConversationPresentation::global);
    std::shared_ptr<platform::headless::HeadlessAudioEngine> engine = platform->audioEngines->engines().back();

    NuvloBoardAreas()
    {
        engine->scriptInputFormats({*platform::audio::AudioFormat::float32(16000, 1)});
        makeBoardReady(*host);
    }
    ~NuvloBoardAreas() override
    {
        host->tearDown();
        drive();
    }

    void post(boost::json::object body) { postBoard(*host, std::move(body)); }
    // Starts a home turn and records a tenth of a second.
    void recordHomeTurn()
    {
        post({{"type", "startHomeVoiceCapture"}});
        deliverFromAudioThread(*engine, sineBuffers(440, 0.5, 16000, 1, 1600, 160));
    }
    std::vector<std::string> states(const std::string& event = "onVoiceCaptureState")
    {
        std::vector<std::string> names;
        for (const auto& payload : takeEvents(*host, event))
            names.push_back(std::string(payload.at("state").as_string()) +
                            (payload.contains("error") ? ":" + std::string(payload.at("error").as_string()) : ""));
        return names;
    }
    // A status answer for the upload, then the turn's events: states, then the finished payloads.
    std::pair<std::vector<std::string>, Events> finishedTurn(ScriptedAnswer answer)
    {
        backend->script("POST", homeTranscribe, {std::move(answer)});
        recordHomeTurn();
        post({{"type", "stopHomeVoiceCapture"}});
        drive();
        const auto all = takeAllEvents(*host);
        std::vector<std::string> names;
        Events finished;
        for (const auto& [name, payload] : all) {
            if (name == "onVoiceCaptureState")
                names.push_back(std::string(payload.at("state").as_string()) +
                                (payload.contains("error") ? ":" + std::string(payload.at("error").as_string()) : ""));
            else if (name == "onVoiceCaptureFinished")
                finished.push_back(payload);
        }
        return {names, finished};
    }
    std::string png() const
    {
        const auto image = platform::Bitmap::make(1, 1, {platform::Pixel{1, 2, 3, 255}});
        return "data:image/png;base64," + base64Encoded(image->pngImage()->data);
    }
    std::shared_ptr<platform::headless::HeadlessOpenPanel> lastPanel() const
    {
        return platform->filePanels->openPanels().back();
    }
    // Whether the page's inline previews would serve `file`.
    bool servesInline(const fs::path& file)
    {
        platform::URLSchemeRequest request;
        request.url = "nuvlo-inline-preview://preview" + file.string();
        const auto served = pageOf(*host).loadSchemeResource("nuvlo-inline-preview", request);
        return served && std::holds_alternative<platform::URLSchemeResponse>(*served);
    }
};

TEST_F(NuvloBoardAreas, AHomeTurnIsRecordedUploadedAsOneWavPartAndTranscribed)
{
    const auto [names, finished] = finishedTurn(ScriptedAnswer::json(200, R"({"success":true,"transcription":"hi"})"));
    EXPECT_EQ(names, (std::vector<std::string>{"starting", "recording", "processing", "idle"}));
    EXPECT_EQ(finished, (Events{{{"transcription", "hi"}}}));
    const auto requests = requestsTo(homeTranscribe);
    ASSERT_EQ(requests.size(), 1u);
    const auto type = std::string(requests[0].headers.get("Content-Type").value_or(""));
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=Boundary-")) << type;
    const auto boundary = type.substr(type.find('=') + 1);
    EXPECT_EQ(boundary.size(), std::string("Boundary-").size() + 36);
    const auto& body = requests[0].body;
    EXPECT_TRUE(body.starts_with("--" + boundary + "\r\nContent-Disposition: form-data; name=\"audio_file\"; "
                                                   "filename=\"home_turn.wav\"\r\nContent-Type: audio/wav\r\n\r\n"));
    EXPECT_TRUE(body.ends_with("\r\n--" + boundary + "--\r\n"));
    EXPECT_TRUE(host->voice().audioCaptureService()->recordingData().empty());
}

TEST_F(NuvloBoardAreas, TurnsThatFailSayWhy)
{
    struct Case {
        ScriptedAnswer answer;
        std::string error;
    };
    for (auto& c : std::vector<Case>{{ScriptedAnswer::json(503, R"({"success":true,"transcription":"hi"})"), "Transcription upload failed"},
                                     {ScriptedAnswer::json(200, "[1]"), "Invalid transcription response"},
                                     {ScriptedAnswer::json(200, R"({"success":true,"transcription":""})"), "transcription_failed"},
                                     {ScriptedAnswer::json(200, R"({"success":"yes","transcription":"x","error_code":"busy"})"), "busy"}}) {
        const auto [names, finished] = finishedTurn(c.answer);
        EXPECT_EQ(names, (std::vector<std::string>{"starting", "recording", "processing", "error:" + c.error})) << c.error;
        EXPECT_EQ(finished, (Events{{{"error", c.error}}})) << c.error;
        EXPECT_FALSE(host->voice().activeVoiceCaptureSurface());
    }
}

TEST_F(NuvloBoardAreas, OneCaptureAtATimeAndAnEmptyTurnHasNoAudio)
{
    recordHomeTurn();
    takeAllEvents(*host);
    post({{"type", "startConversationVoiceCapture"}});
    post({{"type", "stopConversationVoiceCapture"}});
    post({{"type", "cancelHomeVoiceCapture"}});
    drive();
    // The second surface hears why; the home turn goes on until its own cancel.
    EXPECT_EQ(takeAllEvents(*host),
              (std::vector<std::pair<std::string, boost::json::object>>{
                  {"onConversationVoiceCaptureState",
                   {{"state", "error"}, {"error", "Another NuvloBoard voice capture is already active."}}},
                  {"onConversationVoiceCaptureFinished", {{"error", "capture_already_active"}}},
                  {"onVoiceCaptureState", {{"state", "idle"}}},
                  {"onVoiceCaptureFinished", {{"error", "canceled"}}}}));

    // Stopped before any audio came.
    post({{"type", "startHomeVoiceCapture"}});
    post({{"type", "stopHomeVoiceCapture"}});
    drive();
    const auto events = takeAllEvents(*host);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].second, (boost::json::object{{"state", "processing"}}));
    EXPECT_EQ(events[2].second, (boost::json::object{{"state", "error"}, {"error", "No audio captured"}}));
    EXPECT_EQ(events[3].second, (boost::json::object{{"error", "no_audio"}}));
    EXPECT_TRUE(requestsTo(homeTranscribe).empty());
}

TEST_F(NuvloBoardAreas, AMicrophoneThatCannotStartEndsTheTurnWithItsReason)
{
    engine->setStartFailure("the device is busy");
    post({{"type", "startConversationVoiceCapture"}});
    drive();
    const auto events = takeAllEvents(*host);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].second, (boost::json::object{{"state", "starting"}}));
    EXPECT_EQ(events[1].first, "onConversationVoiceCaptureState");
    EXPECT_EQ(events[1].second.at("state"), "error");
    EXPECT_EQ(events[2].first, "onConversationVoiceCaptureFinished");
    EXPECT_EQ(events[2].second.at("error"), events[1].second.at("error"));
    EXPECT_FALSE(host->voice().activeVoiceCaptureSurface());
    // The next start is not refused.
    engine->setStartFailure(std::nullopt);
    recordHomeTurn();
    EXPECT_TRUE(host->voice().activeVoiceCaptureSurface());
}

TEST_F(NuvloBoardAreas, ACancelDuringTheUploadEndsTheTurnWithNothingAfter)
{
    auto slow = ScriptedAnswer::json(200, R"({"success":true,"transcription":"late"})");
    slow.delay = 5s;
    backend->script("POST", homeTranscribe, {slow});
    recordHomeTurn();
    post({{"type", "stopHomeVoiceCapture"}});
    env.settle();
    takeAllEvents(*host);
    post({{"type", "cancelHomeVoiceCapture"}});
    env.settle();
    EXPECT_EQ(takeEventNames(*host), (std::vector<std::string>{"onVoiceCaptureState", "onVoiceCaptureFinished"}));
    env.fastForwardBy(10s);
    drive();
    EXPECT_TRUE(takeEventNames(*host).empty());
    // A new turn is not disturbed by the old one.
    EXPECT_FALSE(host->voice().activeVoiceCaptureSurface());
}

TEST_F(NuvloBoardAreas, ABoardClosedWhileRecordingReleasesTheMicrophoneAndUploadsNothing)
{
    recordHomeTurn();
    ASSERT_TRUE(host->voice().audioCaptureService()->isRecording.get());
    takeAllEvents(*host);
    host->tearDown();
    drive();
    EXPECT_FALSE(host->voice().audioCaptureService()->isRecording.get());
    EXPECT_TRUE(host->voice().audioCaptureService()->recordingData().empty());
    post({{"type", "stopHomeVoiceCapture"}});
    drive();
    EXPECT_TRUE(takeEventNames(*host).empty());
    EXPECT_TRUE(requestsTo(homeTranscribe).empty());
}

// The composer the page armed hears only the absolute local paths of what was dropped.
TEST_F(NuvloBoardAreas, ADroppedItemReachesTheComposerOnlyAsAnAbsolutePath)
{
    for (const auto& item : droppedItems(home / "dropped")) {
        SCOPED_TRACE(item.url);
        post({{"type", "setBoardFileDropTarget"}, {"target", "todoReference"}});
        pageOf(*host).drag(platform::headless::DragPhase::perform, {{item.url}, {}});
        const auto picked = takeEvents(*host, "onTodoReferenceFilesPicked");
        EXPECT_EQ(picked, (item.path ? Events{{{"paths", {item.path->string()}}}} : Events{}));
    }
}

TEST_F(NuvloBoardAreas, OneArmingServesOneDropAndPickedFilesGetTheirPanels)
{
    std::ofstream(home / "a.txt") << "a";
    const platform::DraggingInfo files{{FileURL::fromPath((home / "a.txt").string())}, {}};
    post({{"type", "setBoardFileDropTarget"}, {"target", "todoReference"}});
    pageOf(*host).drag(platform::headless::DragPhase::perform, files);
    pageOf(*host).drag(platform::headless::DragPhase::perform, files);
    EXPECT_EQ(takeEvents(*host, "onTodoReferenceFilesPicked"), (Events{{{"paths", {(home / "a.txt").string()}}}}));
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] Ignored file drop without an armed composer target"), 1u);
    post({{"type", "setBoardFileDropTarget"}, {"target", "Home"}});
    EXPECT_FALSE(host->files().armedFileDropTarget());

    post({{"type", "pickConversationFiles"}});
    auto panel = lastPanel();
    EXPECT_EQ(panel->title(), "Attach Files");
    EXPECT_FALSE(panel->canChooseDirectories());
    EXPECT_FALSE(panel->canCreateDirectories());
    EXPECT_TRUE(panel->allowsMultipleSelection());
    EXPECT_EQ(panel->level(), platform::WindowLevel::modalPanel);
    panel->choose({FileURL::fromPath((home / "a.txt").string())});
    EXPECT_EQ(takeEvents(*host, "onConversationFilesPicked"), (Events{{{"paths", {(home / "a.txt").string()}}}}));
    // The picked file's folder is served to the page's previews.
    EXPECT_TRUE(servesInline(home / "a.txt"));
    post({{"type", "pickTodoReferenceFiles"}});
    EXPECT_EQ(lastPanel()->title(), "Attach Files or Folders to To-Do");
    lastPanel()->cancel();
    EXPECT_TRUE(takeEventNames(*host).empty());
}

TEST_F(NuvloBoardAreas, TheWorkspaceFolderAnswersSelectedResolvedOrWhyNot)
{
    fs::create_directories(home / "real");
    fs::create_directory_symlink(home / "real", home / "link");
    std::ofstream(home / "file.txt") << "x";
    post({{"type", "pickWorkspaceDirectory"}, {"requestId", "  "}});
    const auto panelsBefore = platform->filePanels->openPanels().size();
    post({{"type", "pickWorkspaceDirectory"}, {"requestId", " r1 "}});
    ASSERT_EQ(platform->filePanels->openPanels().size(), panelsBefore + 1);
    EXPECT_EQ(lastPanel()->title(), "Choose Workspace Folder");
    EXPECT_FALSE(lastPanel()->canChooseFiles());
    EXPECT_FALSE(lastPanel()->canCreateDirectories());
    lastPanel()->choose({FileURL::fromPath((home / "link").string())});
    post({{"type", "pickWorkspaceDirectory"}, {"requestId", "r2"}});
    lastPanel()->choose({FileURL::fromPath((home / "file.txt").string())});
    post({{"type", "pickWorkspaceDirectory"}, {"requestId", "r3"}});
    lastPanel()->cancel();
    EXPECT_EQ(takeEvents(*host, "onWorkspaceDirectoryPicked"),
              (Events{{{"requestId", " r1 "}, {"status", "selected"}, {"path", fs::canonical(home / "real").string()}},
                      {{"requestId", "r2"}, {"status", "error"}, {"message", "The selected location is not a folder."}},
                      {{"requestId", "r3"}, {"status", "canceled"}}}));
}

TEST_F(NuvloBoardAreas, PastedImagesBecomeFilesOrSayWhyNot)
{
    post({{"type", "saveConversationPastedImages"}, {"dataUrls", boost::json::array(11, boost::json::value(png()))}});
    post({{"type", "saveConversationPastedImages"}, {"dataUrls", boost::json::array()}});
    const std::string huge = "data:image/png;base64," + base64Encoded(std::string(20'971'521, 'a'));
    post({{"type", "saveConversationPastedImages"}, {"dataUrls", {huge}}});
    post({{"type", "saveConversationPastedImages"}, {"dataUrls", {"data:image/png,AAAA"}}});
    EXPECT_EQ(takeEvents(*host, "onConversationAttachmentError"),
              (Events{{{"message", "Paste at most 10 images at once."}},
                      {{"message", "Paste at most 10 images at once."}},
                      {{"message", "Each pasted image must be 20 MiB or smaller."}},
                      {{"message", "The pasted image data is invalid."}}}));
    post({{"type", "saveConversationPastedImages"}, {"dataUrls", {png()}}});
    const auto picked = takeEvents(*host, "onConversationFilesPicked");
    ASSERT_EQ(picked.size(), 1u);
    const std::string written(picked[0].at("paths").as_array()[0].as_string());
    // Named from the runtime's clock, to the millisecond.
    EXPECT_EQ(fs::path(written).filename(),
              "conversation_paste_" + ConversationPastedImageAttachmentWriter::filenameTimestamp(env.clock().wallNow()) + "_1.png");

    post({{"type", "savePastedImages"}, {"target", "conversation"}, {"dataUrls", {png()}}});
    EXPECT_EQ(logLinesContaining("[NuvloBoardWebView] Ignored pasted images without a valid target"), 1u);
    post({{"type", "savePastedImages"}, {"target", "todoWorkspace"}, {"dataUrls", {"data:,x"}}});
    EXPECT_EQ(takeEvents(*host, "onPastedImagesFailed"),
              (Events{{{"target", "todoWorkspace"}, {"message", "The pasted image data is invalid."}}}));
    post({{"type", "savePastedImages"}, {"target", "home"}, {"dataUrls", {png()}}});
    EXPECT_EQ(takeEvents(*host, "onFilesPicked").size(), 1u);
}

TEST_F(NuvloBoardAreas, PreviewAvailabilityListsExistingFilesAsSentAndGrantsOnlyThem)
{
    fs::create_directories(home / "docs");
    std::ofstream(home / "docs/a.md") << "# a";
    const std::string file = (home / "docs/a.md").string();
    post({{"type", "checkFilePreviewAvailability"}, {"requestId", std::string(161, 'r')}, {"paths", {file}}});
    post({{"type", "checkFilePreviewAvailability"}, {"requestId", "r"}, {"paths", boost::json::array(33, boost::json::value(file))}});
    post({{"type", "previewFile"}, {"requestId", std::string(161, 'r')}, {"path", file}});
    EXPECT_TRUE(takeEventNames(*host).empty());
    // Nothing is served before the page names a file, and never the backend's credentials.
    EXPECT_FALSE(servesInline(home / "docs/a.md"));
    post({{"type", "checkFilePreviewAvailability"},
          {"requestId", "r"},
          {"paths", {(home / "docs").string(), (home / "missing.md").string(), file}}});
    EXPECT_EQ(takeEvents(*host, "onFilePreviewAvailability"),
              (Events{{{"requestId", "r"}, {"availablePaths", {file}}}}));
    EXPECT_TRUE(servesInline(home / "docs/a.md"));
    writeCredentials();
    const auto credentials = BackendCredentialStore::credentialsFile(RunProfileValues::localHomeURL());
    ASSERT_TRUE(fs::exists(credentials));
    post({{"type", "checkFilePreviewAvailability"}, {"requestId", "r"}, {"paths", {credentials.string()}}});
    post({{"type", "previewFile"}, {"requestId", "p"}, {"path", credentials.string()}});
    EXPECT_FALSE(servesInline(credentials));
    // The board's own files keep the unrecognised-type log for other types only.
    post({{"type", "openLocalWebPreview"}, {"mode", "static"}});
    EXPECT_EQ(logLinesContaining("Unknown bridge type"), 0u);
}

TEST_F(NuvloBoardAreas, AgentTasksEmbedOnlyWhileTheResultWidgetIsAway)
{
    auto& results = AgentTaskResultPresentationCoordinator::shared();
    results.isStandaloneVisible = true;
    post({{"type", "activateBoardAgentTasksSurface"}});
    EXPECT_EQ(takeEvents(*host, "onBoardAgentTasksAvailabilityChanged"), (Events{{{"availability", "separate_window"}}}));
    EXPECT_FALSE(host->surfaces().agentTaskResultEmbeddedHost());
    results.isStandaloneVisible = false;
    results.notifyObservers();
    EXPECT_EQ(takeEvents(*host, "onBoardAgentTasksAvailabilityChanged"), (Events{{{"availability", "embedded"}}}));
    const auto embedded = host->surfaces().agentTaskResultEmbeddedHost();
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->layout().topInset, 56);
    EXPECT_EQ(embedded->layout().leadingInset, 56);
    EXPECT_EQ(embedded->layout().maskedCorners, (platform::CornerMask{false, false, false, true}));
    post({{"type", "deactivateBoardAgentTasksSurface"}});
    EXPECT_FALSE(host->surfaces().agentTaskResultEmbeddedHost());
    EXPECT_FALSE(results.isBoardVisible);

    // A task chosen on home while the tab is away: the page switches tabs, the activation shows it.
    post({{"type", "showAgentTaskFromHome"}, {"agentTaskId", "t-1"}});
    EXPECT_EQ(takeEvents(*host, "onNavigateBoardTab"), (Events{{{"tabId", "agent_tasks"}}}));
    post({{"type", "activateBoardAgentTasksSurface"}});
    EXPECT_FALSE(host->surfaces().pendingHomeAgentTaskId());
    post({{"type", "showAgentTaskFromHome"}, {"agentTaskId", ""}});
    EXPECT_EQ(takeEvents(*host, "onWidgetLaunchFailed"),
              (Events{{{"reason", "missing_agent_task_id"}, {"message", "No Tesmar task ID was provided."}}}));
}

TEST_F(NuvloBoardAreas, ADetachedTabWindowPlacesItsMeetingsHostAtItsOwnInsets)
{
    auto todos = NuvloBoardWebView::make("todos", NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt,
                                         NuvloBoardConversationPresentation::global);
    todos->webView()->setFrame({{0, 0}, {1120, 720}});
    makeBoardReady(*todos);
    postBoard(*todos, {{"type", "activateBoardMeetingsSurface"}});
    const auto meetings = todos->surfaces().meetingAssistantEmbeddedHost();
    ASSERT_TRUE(meetings);
    // Web views count from the top; the page keeps 8 points from the trailing and bottom edges.
    EXPECT_EQ(meetings->clippingContainer()->frame(), (platform::Rect{{4, 48}, {1108, 664}}));
    EXPECT_EQ(takeEvents(*todos, "onBoardMeetingsAvailabilityChanged"), (Events{{{"availability", "embedded"}}}));
    EXPECT_TRUE(MeetingPresentationCoordinator::shared().isBoardVisible());
    // Opening the meeting window of its own sends the board to a separate window.
    meetings->coordinator()->showStandaloneWebMeeting();
    EXPECT_EQ(takeEvents(*todos, "onBoardMeetingsAvailabilityChanged"), (Events{{{"availability", "separate_window"}}}));
    EXPECT_FALSE(todos->surfaces().meetingAssistantEmbeddedHost());
    // Closing it brings the meetings back into the board.
    meetings->coordinator()->standaloneWindow()->close();
    EXPECT_EQ(takeEvents(*todos, "onBoardMeetingsAvailabilityChanged"), (Events{{{"availability", "embedded"}}}));
    todos->tearDown();
    EXPECT_FALSE(MeetingPresentationCoordinator::shared().isBoardVisible());
}

TEST_F(NuvloBoardAreas, FilesDroppedOnAnEmbeddedTabReachThatTabsPageAndNoComposer)
{
    using platform::headless::DragPhase;
    const auto window = platform->windows->makeWindow({{0, 0}, {1120, 720}}, {});
    host->webView()->setFrame({{0, 0}, {1120, 720}});
    window->addWebView(host->webView());
    std::ofstream(home / "a.txt") << "a";
    const platform::DraggingInfo files{{FileURL::fromPath((home / "a.txt").string())}, {600, 300}};
    // The tab's embedded page, none while the tab embeds nothing.
    const struct {
        const char* tab;
        std::function<std::shared_ptr<platform::View>()> embeddedPage;
    } tabs[] = {
        {"AgentTasks",
         [&]() -> std::shared_ptr<platform::View> {
             const auto& embedded = host->surfaces().agentTaskResultEmbeddedHost();
             return embedded ? embedded->webView()->webView() : nullptr;
         }},
        {"Meetings",
         [&]() -> std::shared_ptr<platform::View> {
             const auto& embedded = host->surfaces().meetingAssistantEmbeddedHost();
             return embedded ? embedded->webView() : nullptr;
         }},
    };
    for (const auto& [tab, embeddedPage] : tabs) {
        SCOPED_TRACE(tab);
        post({{"type", "setBoardFileDropTarget"}, {"target", "todoReference"}});
        post({{"type", std::string("activateBoard") + tab + "Surface"}});
        const auto page = std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(embeddedPage());
        ASSERT_TRUE(page) << "the tab embeds no page";
        auto& board = pageOf(*host);
        board.drag(DragPhase::entered, files);
        board.drag(DragPhase::updated, files);
        board.drag(DragPhase::prepare, files);
        board.drag(DragPhase::perform, files);
        EXPECT_EQ(page->pageDrags().events(),
                  (std::vector<DragPhase>{DragPhase::entered, DragPhase::updated, DragPhase::prepare, DragPhase::perform}));
        EXPECT_TRUE(board.pageDrags().events().empty());
        EXPECT_TRUE(takeEvents(*host, "onTodoReferenceFilesPicked").empty());
        post({{"type", std::string("deactivateBoard") + tab + "Surface"}});
    }
}

TEST_F(NuvloBoardAreas, TheMeetingsFlagChangesAndIsHeardOnlyWhenABoardsMeetingsSurfaceDoes)
{
    // Each step: the board (0 or 1) and the page's message, or its teardown.
    const struct {
        const char* name;
        std::vector<std::pair<int, const char*>> steps;
        std::vector<bool> heard; // the flag at each notification
        bool flag;
    } cases[] = {
        {"deactivation never activated", {{0, "deactivateBoardMeetingsSurface"}}, {}, false},
        {"activation twice", {{0, "activateBoardMeetingsSurface"}, {0, "activateBoardMeetingsSurface"}}, {true}, true},
        {"activation then deactivation",
         {{0, "activateBoardMeetingsSurface"}, {0, "deactivateBoardMeetingsSurface"}},
         {true, false},
         false},
        {"another board's deactivation",
         {{0, "activateBoardMeetingsSurface"}, {1, "deactivateBoardMeetingsSurface"}},
         {true},
         true},
        {"another board's teardown", {{0, "activateBoardMeetingsSurface"}, {1, "tearDown"}}, {true}, true},
    };
    auto& presentation = MeetingPresentationCoordinator::shared();
    for (const auto& [name, steps, heard, flag] : cases) {
        SCOPED_TRACE(name);
        const std::shared_ptr<NuvloBoardWebView> boards[] = {
            NuvloBoardWebView::make(std::nullopt, NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt,
                                    NuvloBoardConversationPresentation::global),
            NuvloBoardWebView::make("todos", NuvloBoardWebViewEntryPage::nuvloBoard, std::nullopt,
                                    NuvloBoardConversationPresentation::global)};
        for (const auto& board : boards)
            makeBoardReady(*board);
        std::vector<bool> notified;
        presentation.observers["test"] = [&] { notified.push_back(presentation.isBoardVisible()); };
        for (const auto& [board, message] : steps) {
            if (std::string_view(message) == "tearDown")
                boards[board]->tearDown();
            else
                postBoard(*boards[board], {{"type", message}});
        }
        EXPECT_EQ(notified, heard);
        EXPECT_EQ(presentation.isBoardVisible(), flag);
        presentation.observers.erase("test");
        for (const auto& board : boards)
            board->tearDown();
        drive();
        presentation = {};
    }
}

} // namespace
} // namespace nuvlo::testing
