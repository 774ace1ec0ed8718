// In-page file previews: the answer for each kind of file, the PDF laid over the page, and the
// updates a watched file sends when it really changes on disk (real folder events).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>

#include <boost/json/parse.hpp>
#include <fmt/format.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/ArtifactPreviews/AgentTaskFilePreviewWindowController.h"
#include "Support/Windows/PageWindowHost.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/ArtifactPreviews/NativeArtifactFilePreviewCoordinator.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Window.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/PageCalls.h"
#include "Support/PageSizeRequests.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;

// A PDF of `pages` empty pages with a correct cross-reference table.
std::string pdfWithPages(int pages)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int page = 0; page < pages; ++page)
        kids += fmt::format("{} 0 R ", 3 + page);
    objects.push_back(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages));
    for (int page = 0; page < pages; ++page)
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    }
    const auto xref = pdf.size();
    pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (const auto offset : offsets)
        pdf += fmt::format("{:010} 00000 n \n", offset);
    pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
    return pdf;
}

struct EmittedPreview {
    std::string event;
    boost::json::object payload;
};

class NativeArtifactFilePreviewCoordinatorTests : public PlatformTest {
protected:
    NativeArtifactFilePreviewCoordinatorTests() { host->setFrame({{0, 0}, {800, 600}}); }

    // Writes the file in place and waits until the folder's events for it have been handed over,
    // to the coordinator's watch when it has one.
    void rewrite(const fs::path& file, std::string_view contents)
    {
        const auto probe = platform.folderWatching->watch(file.parent_path(), [] {});
        const auto before = platform.folderWatching->deliveredEvents();
        ASSERT_TRUE(platform.fileSystem->writeFile(file, contents, platform::WriteMode::replace));
        ASSERT_TRUE(env.runUntil([&] { return platform.folderWatching->deliveredEvents() > before; }));
        env.settle();
    }

    std::vector<std::string> kinds() const
    {
        std::vector<std::string> seen;
        for (const auto& emitted : events)
            seen.push_back(emitted.event + " " + std::string(emitted.payload.at("kind").as_string()));
        return seen;
    }

    std::string lastError() const { return std::string(events.back().payload.at("error").as_string()); }

    TemporaryDirectory disk;
    std::shared_ptr<platform::View> host = std::make_shared<platform::View>();
    std::vector<EmittedPreview> events;
    std::shared_ptr<NativeArtifactFilePreviewCoordinator> coordinator = std::make_shared<NativeArtifactFilePreviewCoordinator>(
        [this](const std::string& event, boost::json::object payload) { events.push_back({event, std::move(payload)}); },
        [this] { return host; });
};

TEST_F(NativeArtifactFilePreviewCoordinatorTests, EachFileGetsOneAnswerByItsKind)
{
    disk.write("settings.cfg", "key = value");
    disk.write("blob.cfg", std::string("\xff\xfe\x00", 3));
    disk.write("exact.txt", std::string(1'000'000, 'a'));
    disk.write("over.log", std::string(1'000'001, 'a'));
    fs::create_directories(disk / "notes.md");
    disk.write("broken.pdf", "%PDF-1.4 nothing else");
    ASSERT_EQ(::mkfifo((disk / "pipe.txt").c_str(), 0600), 0);

    struct Case {
        std::string file;
        std::string kind;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"settings.cfg", "text", ""},
        {"blob.cfg", "unsupported", "The file could not be read as UTF-8 text."},
        {"exact.txt", "text", ""},
        {"over.log", "unsupported", "This file is too large to preview in the widget."},
        {"notes.md", "unsupported", "Folders cannot be previewed here."},
        {"missing.md", "unsupported", "The file could not be found."},
        {"broken.pdf", "unsupported", "This PDF could not be opened for preview."},
        {"pipe.txt", "unsupported", "The file could not be read as UTF-8 text."},
    };
    for (const auto& c : cases) {
        events.clear();
        coordinator->handleFilePreviewRequest("r-" + c.file, (disk / c.file).string());
        ASSERT_EQ(events.size(), 1u) << c.file;
        const auto& payload = events[0].payload;
        EXPECT_EQ(events[0].event, "onFilePreviewReady");
        EXPECT_EQ(payload.at("kind"), c.kind.c_str()) << c.file;
        EXPECT_EQ(payload.at("name"), c.file.c_str());
        EXPECT_EQ(payload.at("path"), (disk / c.file).string().c_str());
        EXPECT_EQ(payload.at("requestId"), ("r-" + c.file).c_str());
        if (c.error.empty())
            EXPECT_TRUE(payload.contains("content")) << c.file;
        else
            EXPECT_EQ(payload.at("error"), c.error.c_str()) << c.file;
        EXPECT_EQ(payload.size(), 5u) << "the four common keys and one more";
        EXPECT_EQ(coordinator->activeFilePreviewRequestId().has_value(), c.error.empty()) << "nothing is watched after an error";
    }

    events.clear();
    coordinator->rejectFilePreviewRequest("r9", std::nullopt);
    EXPECT_EQ(boost::json::value(events[0].payload),
              boost::json::parse(R"({"requestId":"r9","path":"","name":"File","kind":"unsupported","error":"The file path is invalid."})"));
}

TEST_F(NativeArtifactFilePreviewCoordinatorTests, AWatchedFileIsSentAgainOnlyWhenItReallyChanged)
{
    const auto log = disk.write("build.log", "first");
    coordinator->handleFilePreviewRequest("r1", log.string());
    ASSERT_EQ(kinds(), std::vector<std::string>{"onFilePreviewReady text"});

    rewrite(log, "second, longer");
    ASSERT_EQ(events.size(), 2u) << "a rewritten file: one update, whatever the number of folder events";
    EXPECT_EQ(events[1].event, "onFilePreviewUpdated");
    EXPECT_EQ(events[1].payload.at("content"), "second, longer");
    EXPECT_EQ(events[1].payload.at("requestId"), "r1");

    rewrite(disk / "sibling.txt", "unrelated");
    EXPECT_EQ(events.size(), 2u) << "an event without a change of the file sends nothing";

    rewrite(log, std::string(1'000'001, 'x'));
    EXPECT_EQ(events.size(), 2u) << "grown past the text limit: the page keeps its last content";

    rewrite(log, "small again");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].payload.at("content"), "small again");

    coordinator->clearActiveFilePreview("other");
    EXPECT_EQ(coordinator->activeFilePreviewRequestId(), "r1") << "another id changes nothing";
    coordinator->clearActiveFilePreview("r1");
    rewrite(log, "after the preview ended");
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(NativeArtifactFilePreviewCoordinatorTests, APDFIsLaidOverThePageAndKeepsItsPageAcrossRewrites)
{
    const auto pdf = disk.write("report.pdf", pdfWithPages(3));
    coordinator->handleFilePreviewRequest("p1", pdf.string());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(boost::json::value(events[0].payload),
              boost::json::parse(fmt::format(R"({{"requestId":"p1","path":"{}","name":"report.pdf","kind":"pdf"}})", pdf.string())));

    const auto frame = coordinator->inlineNativePreviewFrame(10, 20, 100, 50, 400, 300);
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, (platform::Rect{{20, 460}, {200, 100}})) << "800 × 600, not flipped";
    coordinator->presentInlinePDFPreview("p1", *frame);
    const auto view = coordinator->overlay()->mountedView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->superview(), host);
    EXPECT_EQ(view->document()->pageCount(), 3);
    EXPECT_TRUE(view->autoScales);
    view->goToPage(2);

    rewrite(pdf, "%PDF-1.4 broken");
    EXPECT_EQ(events.size(), 1u) << "a broken rewrite sends nothing";
    EXPECT_EQ(view->document()->pageCount(), 3) << "and keeps the last good document";
    EXPECT_EQ(view->currentPageIndex(), 2);

    rewrite(pdf, pdfWithPages(4));
    ASSERT_EQ(kinds(), (std::vector<std::string>{"onFilePreviewReady pdf", "onFilePreviewUpdated pdf"}));
    EXPECT_EQ(events[1].payload.size(), 4u);
    EXPECT_EQ(view->document()->pageCount(), 4);
    EXPECT_EQ(view->currentPageIndex(), 2) << "the same page of the new document";

    coordinator->presentInlinePDFPreview("p1", {{900, 700}, {10, 10}});
    EXPECT_TRUE(view->isHidden) << "a frame outside the host hides the view";
    coordinator->hideInlineNativePreview("p1");
    EXPECT_FALSE(coordinator->overlay()->mountedView());
    EXPECT_FALSE(view->superview());
    coordinator->presentInlinePDFPreview("p1", *frame);
    ASSERT_TRUE(coordinator->overlay()->mountedView()) << "hidden, the document stays for a fresh view";
    EXPECT_EQ(coordinator->overlay()->mountedView()->document()->pageCount(), 4);

    const auto text = disk.write("next.md", "# next");
    const auto shown = coordinator->overlay()->mountedView();
    coordinator->handleFilePreviewRequest("t1", text.string());
    EXPECT_FALSE(shown->superview()) << "a new request removes the PDF view";
    EXPECT_FALSE(coordinator->activeInlinePDFRequestId());
    coordinator->presentInlinePDFPreview("p1", *frame);
    EXPECT_FALSE(coordinator->overlay()) << "a cleared PDF is not shown again";
}

TEST_F(NativeArtifactFilePreviewCoordinatorTests, PageRectanglesMapOnlyWhenTheyFitTheHost)
{
    EXPECT_FALSE(coordinator->inlineNativePreviewFrame(0, 0, 100, 50, 801, 300)) << "viewport wider than the host";
    EXPECT_FALSE(coordinator->inlineNativePreviewFrame(0, 0, 0, 50, 400, 300));
    EXPECT_FALSE(coordinator->inlineNativePreviewFrame(0, std::nan(""), 100, 50, 400, 300));
    EXPECT_FALSE(coordinator->inlineNativePreviewFrame(0, 0, 100, 50, 400, -1));
    host->setFlipped(true);
    EXPECT_EQ(coordinator->inlineNativePreviewFrame(10, 20, 100, 50, 400, 300), (platform::Rect{{20, 40}, {200, 100}}));
    host.reset();
    EXPECT_FALSE(coordinator->inlineNativePreviewFrame(10, 20, 100, 50, 400, 300));
}

TEST_F(NativeArtifactFilePreviewCoordinatorTests, OnlyTheTrustedPagesMainFrameDrivesPreviewsAndGrantsTheirFolders)
{
    const auto report = disk.write("out/report.md", "# Report");
    const auto pdf = disk.write("out/slides.pdf", pdfWithPages(2));
    const auto root = (disk / "Resources").string();
    const auto page = "file://" + root + "/AgentTaskWebAssets/index.html";
    LocalPreviewFileSchemeHandler inlinePreviews(platform.fileSystem, "/", {}, {});
    const auto post = [&](const std::string& body, const std::string& frameURL, bool isMainFrame) {
        platform::ScriptMessage message;
        message.name = "agentTaskBridge";
        message.body = boost::json::parse(body);
        message.frameURL = frameURL;
        message.isMainFrame = isMainFrame;
        return coordinator->handlePageMessage(message, root, &inlinePreviews);
    };
    const auto previewReport = R"({"type":"previewFile","requestId":"r1","path":")" + report.string() + R"("})";

    EXPECT_TRUE(post(previewReport, page, false));
    EXPECT_TRUE(post(previewReport, "file:///elsewhere/agent.html", true));
    EXPECT_TRUE(post(previewReport, "https://example.com/", true));
    EXPECT_TRUE(events.empty()) << "sub-frames and foreign pages do nothing";
    EXPECT_TRUE(inlinePreviews.roots().empty());
    EXPECT_FALSE(post(R"({"type":"openFile","path":"/x"})", page, true)) << "not a preview message";
    EXPECT_TRUE(post(R"({"type":"previewFile","path":"/x"})", page, true)) << "malformed: dropped unanswered";
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(post(previewReport, page, true));
    ASSERT_EQ(kinds(), std::vector<std::string>{"onFilePreviewReady markdown"});
    EXPECT_EQ(inlinePreviews.roots(), std::vector<fs::path>{disk / "out"}) << "the named file's folder is granted";
    EXPECT_TRUE(post(R"({"type":"previewFile","requestId":"r2","path":"relative/file.md"})", page, true));
    EXPECT_EQ(lastError(), "The file path is invalid.");

    EXPECT_TRUE(post(R"({"type":"previewFile","requestId":"p1","path":"file://)" + pdf.string() + R"("})", page, true));
    const auto frame = R"({"type":"setInlineNativePreviewFrame","requestId":"p1","frame":{"left":10,"top":20,"width":100,)"
                       R"("height":50,"viewportWidth":400,"viewportHeight":300}})";
    EXPECT_TRUE(post(frame, page, false));
    EXPECT_FALSE(coordinator->overlay());
    EXPECT_TRUE(post(frame, page, true));
    ASSERT_TRUE(coordinator->overlay() && coordinator->overlay()->mountedView());
    EXPECT_EQ(coordinator->overlay()->mountedView()->frame(), (platform::Rect{{20, 460}, {200, 100}}));
    EXPECT_TRUE(post(R"({"type":"clearInlineNativePreview","requestId":"p1"})", page, true));
    EXPECT_FALSE(coordinator->overlay());
}

// The standalone preview window: its own limits and messages, its init offered until the page's
// first request, the PDF placed below the page's header, and inline previews held to its grants.
class FilePreviewWindowTest : public AppDelegateTest {
protected:
    FilePreviewWindowTest()
    {
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
        controller.client = &client();
        controller.webViewOptions = [] { return NuvloWebViewConfigurationFactory::Options{}; };
        std::filesystem::create_directories(pagePath().parent_path());
        std::ofstream(pagePath()) << "<html></html>";
    }
    ~FilePreviewWindowTest() override
    {
        controller.tearDown();
        controller.client = nullptr;
        controller.webViewOptions = WebViewBackendAccess::defaultOptions;
        env.runUntilIdle();
    }

    fs::path pagePath() const { return *platform->mainBundle->resourcePath() / "AgentTaskWebAssets/src/entries/file-preview.html"; }
    std::shared_ptr<platform::headless::HeadlessWebView> view(const AgentTaskFilePreviewWindowHost& host) const
    {
        return std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(host.webView());
    }
    void post(const AgentTaskFilePreviewWindowHost& host, boost::json::object body)
    {
        view(host)->postScriptMessage("agentTaskBridge", std::move(body), FileURL::fromPath(pagePath().string()), true);
        env.settle();
    }
    std::vector<std::string> takeCalls(const AgentTaskFilePreviewWindowHost& host) { return takePageCalls(env, *view(host)); }
    std::string answerTo(const AgentTaskFilePreviewWindowHost& host, const fs::path& file)
    {
        post(host, {{"type", "previewFile"}, {"requestId", "r"}, {"path", file.string()}});
        const auto calls = takeCalls(host);
        return calls.empty() ? std::string() : calls.back();
    }

    AgentTaskFilePreviewWindowController& controller = AgentTaskFilePreviewWindowController::shared();
    TemporaryDirectory disk;
};

TEST_F(FilePreviewWindowTest, TheWindowShowsOnlyTheKindsItKnows)
{
    const auto host = controller.open(disk.write("notes.md", "# Notes").string(), "task", std::nullopt);
    EXPECT_EQ(host->window()->title(), "notes.md");
    const struct {
        fs::path file;
        std::string expected;
    } cases[] = {
        {disk.write("big.py", std::string(1'000'001, 'x')), R"("error":"This file is too large to preview in the window.")"},
        {disk.write("settings.cfg", "key = value\n"), R"("kind":"unsupported","error":"This file type is not supported by the in-app preview.")"},
        {disk.write("broken.py", "\xff\xfe"), R"("kind":"code","error":"The file could not be read as UTF-8 text.")"},
        {disk.write("main.py", "print(1)\n"), R"("kind":"code","content":"print(1)\n")"},
    };
    for (const auto& [file, expected] : cases) {
        const auto answer = answerTo(*host, file);
        EXPECT_TRUE(answer.starts_with("window.nuvloAgentTask.onFilePreviewReady(")) << answer;
        EXPECT_NE(answer.find(expected), std::string::npos) << answer;
    }
}

// As every page window, a preview closes with the quit, and its page with it.
TEST_F(FilePreviewWindowTest, TheQuitClosesEveryPreviewWindowAndLetsGoOfItsPage)
{
    std::vector<std::weak_ptr<platform::Window>> windows;
    std::vector<std::weak_ptr<platform::WebView>> pages;
    for (const auto* name : {"a.md", "b.py"}) {
        const auto host = controller.open(disk.write(name, "x").string(), "task", std::nullopt);
        windows.push_back(host->window());
        pages.push_back(host->webView());
    }
    env.settle();
    PageWindowHost::closeAll();
    env.runUntilIdle();
    EXPECT_TRUE(controller.hosts().empty());
    for (const auto& window : windows)
        EXPECT_TRUE(window.expired() || window.lock()->isClosed());
    for (const auto& page : pages)
        EXPECT_TRUE(page.expired());
}

TEST_F(FilePreviewWindowTest, TheInitIsOfferedFortyTimesUntilThePageAsks)
{
    const auto host = controller.open(disk.write("a.md", "a").string(), "task", "root");
    view(*host)->reportNavigation({});
    env.fastForwardBy(std::chrono::seconds(30));
    const auto calls = takeCalls(*host);
    ASSERT_EQ(calls.size(), 40u);
    EXPECT_TRUE(calls.front().starts_with("window.nuvloAgentTask.onFilePreviewInit("));
    EXPECT_NE(calls.front().find(R"("agentTaskId":"task","rootTaskId":"root")"), std::string::npos);

    // After the page's first request no navigation offers it again.
    post(*host, {{"type", "previewFile"}, {"requestId", "r"}, {"path", (disk / "a.md").string()}});
    view(*host)->reportNavigation({});
    env.fastForwardBy(std::chrono::seconds(30));
    for (const auto& call : takeCalls(*host))
        EXPECT_FALSE(call.starts_with("window.nuvloAgentTask.onFilePreviewInit(")) << call;
}

TEST_F(FilePreviewWindowTest, ThePageIsGivenTheTenThemeEntriesOfItsOwn)
{
    const std::set<std::string> expected{"backgroundPrimary", "primary",         "secondary",      "textPrimary",
                                         "recordingBase",     "recordingAccent", "processingBase", "processingAccent",
                                         "surfaceFinish",     "textScale"};
    const auto keysOf = [](const boost::json::value& theme) {
        std::set<std::string> keys;
        for (const auto& entry : theme.as_object())
            keys.emplace(entry.key());
        return keys;
    };
    // Each call's first argument, parsed.
    const auto host = controller.open(disk.write("a.md", "a").string(), std::nullopt, std::nullopt);
    const auto firstArguments = [&](const std::string& function) {
        std::vector<boost::json::value> firsts;
        for (const auto& call : takeCalls(*host))
            if (call.starts_with(function + "("))
                firsts.push_back(boost::json::parse("[" + call.substr(function.size() + 1, call.rfind(')') - function.size() - 1) + "]")
                                     .as_array()
                                     .front());
        return firsts;
    };
    view(*host)->reportNavigation({});
    const auto inits = firstArguments("window.nuvloAgentTask.onFilePreviewInit");
    ASSERT_FALSE(inits.empty());
    EXPECT_EQ(keysOf(inits.front().at("theme")), expected);

    post(*host, {{"type", "previewFile"}, {"requestId", "r"}, {"path", (disk / "a.md").string()}});
    takeCalls(*host);
    AppearanceRefreshCoordinator::shared().refreshAll();
    env.settle();
    const auto themes = firstArguments("window.nuvloAgentTask.onThemeChanged");
    ASSERT_EQ(themes.size(), 1u);
    EXPECT_EQ(keysOf(themes.front()), expected);
}

TEST_F(FilePreviewWindowTest, APDFFillsTheWindowBelowThePageHeader)
{
    const auto host = controller.open(disk.write("report.pdf", pdfWithPages(2)).string(), std::nullopt, std::nullopt);
    ASSERT_EQ(host->window()->frame().size, (platform::Size{880, 680}));
    EXPECT_NE(answerTo(*host, disk / "report.pdf").find(R"("kind":"pdf")"), std::string::npos);
    const auto* overlay = host->previews().overlay();
    ASSERT_TRUE(overlay && overlay->mountedView());
    const auto pdf = overlay->mountedView();
    EXPECT_EQ(pdf->frame(), (platform::Rect{{4, 86}, {872, 590}}));
    EXPECT_EQ(pdf->layer().cornerRadius, 16);
    EXPECT_FALSE(pdf->layer().maskedCorners.minXMaxY);

    // A header that leaves no room hides it; a smaller one shows it again. Zero is ignored.
    post(*host, {{"type", "filePreviewChromeHeight"}, {"height", 676}});
    EXPECT_FALSE(host->previews().overlay()->mountedView());
    post(*host, {{"type", "filePreviewChromeHeight"}, {"height", 0}});
    EXPECT_EQ(host->chromeHeight(), 676);
    post(*host, {{"type", "filePreviewChromeHeight"}, {"height", 100}});
    ASSERT_TRUE(host->previews().overlay()->mountedView());
    EXPECT_EQ(host->previews().overlay()->mountedView()->frame(), (platform::Rect{{4, 100}, {872, 576}}));
    // A header taller than the window, or none, is not taken.
    for (const auto& length : pageLengths()) {
        SCOPED_TRACE(json::write(length));
        post(*host, {{"type", "filePreviewChromeHeight"}, {"height", length}});
        EXPECT_GT(host->chromeHeight(), 0);
        EXPECT_LE(host->chromeHeight(), host->webView()->bounds().size.height);
    }
}

TEST_F(FilePreviewWindowTest, InlinePreviewsServeOnlyTheGrantedFolders)
{
    const auto own = disk.write("own/page.md", "![](chart.png)");
    const auto asked = disk.write("asked/data.md", "data");
    const auto other = disk.write("other/secret.txt", "secret");
    disk.write("own/chart.png", "png");
    const auto host = controller.open(own.string(), std::nullopt, std::nullopt);
    post(*host, {{"type", "previewFile"}, {"requestId", "r"}, {"path", asked.string()}});
    const auto load = [&](const fs::path& file) {
        platform::URLSchemeRequest request;
        request.url = "nuvlo-inline-preview://h" + file.string();
        return view(*host)->loadSchemeResource("nuvlo-inline-preview", request);
    };
    EXPECT_TRUE(std::holds_alternative<platform::URLSchemeResponse>(*load(disk / "own/chart.png")));
    EXPECT_TRUE(std::holds_alternative<platform::URLSchemeResponse>(*load(asked)));
    EXPECT_EQ(std::get<platform::URLLoadingError>(*load(other)), platform::URLLoadingError::fileDoesNotExist);
}

} // namespace
} // namespace nuvlo::testing
