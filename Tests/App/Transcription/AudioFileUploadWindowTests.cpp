// The "Upload Audio File" window with the test as its page and as the user at the open panel:
// picking a file, its size and playing time, the upload to the stand-in, what its answers show,
// and the page protocol around it.
#include <gtest/gtest.h>

#include "App/Transcription/AudioFileDisplayText.h"
#include "App/Transcription/AudioFileUploadBridgeController.h"
#include "App/Transcription/AudioFileUploadViewModel.h"
#include "App/Transcription/AudioFileUploadWebView.h"
#include "App/Transcription/AudioFileUploadWindowController.h"
#include "App/Transcription/TranscriptionWindowTest.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

class AudioFileUploadWindowTests : public TranscriptionWindowTest {
protected:
    void openWindow()
    {
        AudioFileUploadWindowController::show(&client());
        env.settle();
        window = AudioFileUploadWindowController::retainedInstance();
        ASSERT_TRUE(window);
        view = std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(window->webView()->webView());
    }

    // The window open, its page ready and its first messages read.
    void openReadyWindow()
    {
        openWindow();
        env.runUntilIdle();
        pageReady();
        env.fastForwardBy(50ms);
        events();
    }

    void pageReady() { toPage({{"type", "reactReady"}, {"protocolVersion", 1}}); }
    void toPage(boost::json::object body) { post(view, "audioFileUploadBridge", std::move(body), pageURL("audio-file-upload.html")); }
    std::vector<boost::json::object> events()
    {
        env.runUntilIdle();
        return takeFunctionCalls(*view, AudioFileUploadWebView::pageFunction);
    }
    // The state the page holds after the debounced changes of the last moments.
    boost::json::object latestState()
    {
        env.fastForwardBy(50ms);
        const auto delivered = events();
        EXPECT_FALSE(delivered.empty());
        return delivered.empty() ? boost::json::object{} : delivered.back();
    }

    // The user picks `path` in the open panel the page asked for.
    void pick(const std::filesystem::path& path)
    {
        toPage({{"type", "selectAudioFile"}});
        const auto& panels = platform->filePanels->openPanels();
        ASSERT_FALSE(panels.empty());
        ASSERT_TRUE(panels.back()->isRunning());
        panels.back()->choose({FileURL::fromPath(path.string())});
        env.settle();
    }

    AudioFileUploadViewModel& uploadModel() const { return *window->bridgeController()->viewModel(); }

    void backendUp()
    {
        backend->serveBackendRoutes();
        run(client().updatePortAndCheckStatus());
        ASSERT_TRUE(client().isBackendAvailable());
    }

    std::shared_ptr<AudioFileUploadWindowController> window;
    std::shared_ptr<platform::headless::HeadlessWebView> view;
};

TEST_F(AudioFileUploadWindowTests, TheOpenPanelPicksAWaveFileWhoseSizeAndPlayingTimeTheStateShows)
{
    openReadyWindow();
    const auto wave = spokenFixturePath();
    pick(wave);
    const auto& picker = platform->filePanels->openPanels().back();
    EXPECT_EQ(picker->title(), "Select Audio File");
    EXPECT_EQ(picker->prompt(), "Select");
    EXPECT_FALSE(picker->allowsMultipleSelection());
    EXPECT_FALSE(picker->canChooseDirectories());
    EXPECT_EQ(picker->sheetWindowNumber(), window->window()->windowNumber());
    EXPECT_EQ(picker->allowedContentTypes(),
              (std::vector<std::string>{"public.audiovisual-content", "public.mp3", "com.microsoft.waveform-audio",
                                        "com.apple.m4a-audio", "public.aac-audio", "org.xiph.flac"}));

    const auto contents = readSoundFile(wave);
    const double seconds = double(contents.frames()) / contents.sampleRate;
    ASSERT_TRUE(uploadModel().fileDuration.get());
    EXPECT_NEAR(*uploadModel().fileDuration.get(), seconds, 0.05);
    const auto state = latestState();
    EXPECT_EQ(state.at("type"), "delta");
    EXPECT_EQ(state.at("hasSelectedFile"), true);
    EXPECT_EQ(state.at("canUpload"), true);
    EXPECT_EQ(state.at("selectedFileName"), boost::json::value(wave.filename().string()));
    EXPECT_EQ(state.at("fileSizeDisplay"),
              boost::json::value(AudioFileDisplayText::byteCount(std::int64_t(std::filesystem::file_size(wave)))));
    EXPECT_EQ(state.at("fileDurationDisplay"), boost::json::value(*AudioFileDisplayText::duration(*uploadModel().fileDuration.get())));

    // A cancelled panel keeps the file; clearing it keeps what was read of it.
    toPage({{"type", "selectAudioFile"}});
    platform->filePanels->openPanels().back()->cancel();
    EXPECT_EQ(uploadModel().selectedFileURL.get(), wave);
    toPage({{"type", "clearSelectedFile"}});
    const auto cleared = latestState();
    EXPECT_EQ(cleared.at("hasSelectedFile"), false);
    EXPECT_EQ(cleared.at("canUpload"), false);
    EXPECT_TRUE(cleared.at("selectedFileName").is_null());
    EXPECT_EQ(cleared.at("fileSizeDisplay"), state.at("fileSizeDisplay"));
}

TEST_F(AudioFileUploadWindowTests, AnUploadPostsTheFileAndShowsWhatTheBackendAnswers)
{
    backendUp();
    openReadyWindow();
    const auto wave = home.write("Voice memo.wav", std::string(2048, '\x01'));
    pick(wave);
    struct Case {
        ScriptedAnswer answer;
        std::optional<std::string> result;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {ScriptedAnswer::json(200, R"({"text":"hello"})"), "hello", std::nullopt},
        {ScriptedAnswer::json(500, R"({"detail":"boom"})"), std::nullopt,
         "Failed to upload file: Server error (Status 500)"},
    };
    for (const auto& c : cases) {
        auto answer = c.answer;
        answer.delay = 1s;
        backend->script("POST", "/transcribe/file", {answer});
        toPage({{"type", "upload"}});
        // A second request while the first runs is not another upload.
        toPage({{"type", "upload"}});
        EXPECT_EQ(uploadModel().isUploading.get(), true);
        env.fastForwardBy(2s);
        const auto state = latestState();
        EXPECT_EQ(state.at("isUploading"), false);
        EXPECT_EQ(state.at("transcriptionResult"), c.result ? boost::json::value(*c.result) : boost::json::value(nullptr));
        EXPECT_EQ(state.at("errorMessage"), c.error ? boost::json::value(*c.error) : boost::json::value(nullptr));
    }
    const auto uploads = requestsTo("/transcribe/file");
    ASSERT_EQ(uploads.size(), std::size(cases));
    const auto& body = uploads[0].body;
    EXPECT_NE(body.find("Content-Disposition: form-data; name=\"language\"\r\n\r\nauto\r\n"), std::string::npos);
    EXPECT_EQ(body.find("name=\"description\""), std::string::npos);
    EXPECT_NE(body.find("name=\"file\"; filename=\"Voice memo.wav\"\r\nContent-Type: audio/wav\r\n\r\n"), std::string::npos);
    EXPECT_NE(body.find(std::string(2048, '\x01')), std::string::npos);

    // The page's description and language go with the next upload; a blank one as it is.
    toPage({{"type", "setDescription"}, {"value", "  "}});
    toPage({{"type", "setLanguage"}, {"value", "de"}});
    toPage({{"type", "setLanguage"}, {"value", 4}});
    toPage({{"type", "dismissError"}});
    backend->script("POST", "/transcribe/file", {ScriptedAnswer::json(200, R"({"text":"hallo"})")});
    toPage({{"type", "upload"}});
    env.settle();
    const auto last = requestsTo("/transcribe/file").back().body;
    EXPECT_NE(last.find("name=\"language\"\r\n\r\nde\r\n"), std::string::npos);
    EXPECT_NE(last.find("name=\"description\"\r\n\r\n  \r\n"), std::string::npos);
    EXPECT_EQ(latestState().at("transcriptionResult"), "hallo");
}

TEST_F(AudioFileUploadWindowTests, ACopyAppliesTheReplacementRulesAndNothingIsCopiedWithoutAResult)
{
    backendUp();
    TranscriptionSettings settings;
    settings.textReplacements = {TranscriptionTextReplacementRule{.source = "hello", .replacement = "hi"}};
    client().settingsCaches().cachedTranscriptionSettings.replace(settings);
    openReadyWindow();
    platform->pasteboard->setData(platform::PasteboardType::plainText, "before");
    toPage({{"type", "copyTranscriptionResult"}});
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "before");
    pick(home.write("memo.wav", "RIFF"));
    backend->script("POST", "/transcribe/file", {ScriptedAnswer::json(200, R"({"text":" hello there"})")});
    toPage({{"type", "upload"}});
    env.settle();
    toPage({{"type", "copyTranscriptionResult"}});
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), " hi there");
}

TEST_F(AudioFileUploadWindowTests, ThePageGetsItsInitAndSnapshotsAroundReadyReportsAndReloads)
{
    openWindow();
    env.runUntilIdle();
    // The first init series ends with the page load's navigation start.
    const auto early = events();
    env.fastForwardBy(2s);
    EXPECT_TRUE(events().empty());
    EXPECT_LE(early.size(), 1u);

    pageReady();
    const auto ready = events();
    ASSERT_EQ(typesOf(ready), (std::vector<std::string>{"init", "snapshot"}));
    EXPECT_TRUE(ready[0].at("theme").as_object().contains("fonts"));
    const auto revision = ready[1].at("revision").as_int64();
    EXPECT_EQ(ready[1].size(), 11u + 3u);
    pageReady();
    toPage({{"type", "reactReady"}, {"protocolVersion", 2}});
    toPage({{"type", "reactReady"}});
    EXPECT_TRUE(events().empty());

    // A theme change reaches the ready page as one init, not repeated.
    AppearanceRefreshCoordinator::shared().refreshAll();
    env.fastForwardBy(2s);
    EXPECT_EQ(typesOf(events()), std::vector<std::string>{"init"});

    // A change of nothing sends nothing; a change goes as a delta.
    toPage({{"type", "setDescription"}, {"value", ""}});
    env.fastForwardBy(50ms);
    EXPECT_TRUE(events().empty());
    toPage({{"type", "setDescription"}, {"value", "Standup"}});
    toPage({{"type", "setLanguage"}, {"value", "fr"}});
    const auto delta = latestState();
    EXPECT_EQ(delta.at("type"), "delta");
    EXPECT_EQ(delta.at("revision"), revision + 1);

    view->reload();
    env.runUntilIdle();
    pageReady();
    const auto reloaded = events();
    ASSERT_EQ(typesOf(reloaded), (std::vector<std::string>{"init", "snapshot"}));
    EXPECT_EQ(reloaded[1].at("revision"), revision + 2);
    EXPECT_EQ(reloaded[1].at("description"), "Standup");
}

TEST_F(AudioFileUploadWindowTests, ShowBringsTheOpenWindowForwardAndClosingReleasesEverything)
{
    openReadyWindow();
    const auto opened = std::dynamic_pointer_cast<platform::headless::HeadlessWindow>(window->window());
    const auto windows = platform->windows->windows().size();
    opened->resignKey();
    AudioFileUploadWindowController::show(&client());
    EXPECT_EQ(platform->windows->windows().size(), windows);
    EXPECT_TRUE(opened->isKeyWindow());

    std::weak_ptr<AudioFileUploadWindowController> weak = window;
    window.reset();
    toPage({{"type", "cancel"}});
    EXPECT_TRUE(opened->isClosed());
    EXPECT_FALSE(AudioFileUploadWindowController::retainedInstance());
    EXPECT_TRUE(weak.expired());
    // A late message reaches no handler.
    EXPECT_FALSE(view->postScriptMessage("audioFileUploadBridge", boost::json::object{{"type", "upload"}},
                                         pageURL("audio-file-upload.html"), true));
}

} // namespace
} // namespace nuvlo::testing
