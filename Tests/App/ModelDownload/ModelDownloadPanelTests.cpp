// The download panel: its window on the screen under the pointer, the snapshots of the monitor's
// entries, the page's requests (only from its own page's main frame), and the fade-out on dismissal.
#include <fstream>
#include <iterator>

#include <boost/beast/core/detail/base64.hpp>
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/ModelDownload/ModelDownloadMiniPanelTheme.h"
#include "App/ModelDownload/ModelDownloadMiniPanelWebView.h"
#include "Platform/Bitmap.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Window.h"
#include "Support/PageSizeRequests.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using platform::NavigationResult;
using testing::ScriptedAnswer;

ModelDownloadActivityEntry download(std::string modelId, std::string status, double progress = 0.25, std::string message = "")
{
    ModelDownloadActivityEntry entry;
    entry.modelId = std::move(modelId);
    entry.status = std::move(status);
    entry.progress = progress;
    entry.totalDownloaded = 10;
    entry.totalSize = 20;
    entry.message = std::move(message);
    return entry;
}

std::string decodedBase64(std::string_view text)
{
    std::string bytes(boost::beast::detail::base64::decoded_size(text.size()), '\0');
    bytes.resize(boost::beast::detail::base64::decode(bytes.data(), text.data(), text.size()).first);
    return bytes;
}

class ModelDownloadPanelTest : public testing::AppDelegateTest {
protected:
    ModelDownloadPanelTest()
    {
        run(client().updatePortAndCheckStatus()).value();
        // Two screens side by side; the pointer is on the second.
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                                       {2, {{1440, 0}, {1920, 1080}}, {{1440, 40}, {1920, 1000}}}});
        platform->windows->setMouseLocation({2000, 500});
        controller = std::make_shared<ModelDownloadWindowController>(
            client(), [] { return NuvloWebViewConfigurationFactory::Options{}; });
    }
    ~ModelDownloadPanelTest() override
    {
        controller.reset();
        env.runUntilIdle();
    }

    std::filesystem::path page() const
    {
        return *platform->mainBundle->resourcePath() / "ModelDownloadMiniPanelAssets/src/entries/model-download-mini-panel.html";
    }
    void writePage() const
    {
        std::filesystem::create_directories(page().parent_path());
        std::ofstream(page()) << "<html></html>";
    }
    std::shared_ptr<platform::headless::HeadlessWebView> webView() const { return platform->webViews->webViews().back(); }
    void post(boost::json::object body, bool mainFrame = true)
    {
        body.emplace("protocolVersion", 1);
        webView()->postScriptMessage("modelDownloadPanelBridge", std::move(body), FileURL::fromPath(page().string()), mainFrame);
        env.settle();
    }
    // The page calls so far as (function, argument), completed as they are read.
    std::vector<std::pair<std::string, std::string>> takeCalls()
    {
        env.runUntilIdle();
        std::vector<std::pair<std::string, std::string>> calls;
        for (const auto& evaluation : webView()->pendingEvaluations()) {
            const auto open = evaluation.script.find('(');
            calls.emplace_back(evaluation.script.substr(0, open), evaluation.script.substr(open + 1));
            webView()->completeEvaluation(evaluation.identifier, nullptr);
        }
        env.runUntilIdle();
        return calls;
    }
    // The init and snapshot calls among them.
    std::vector<std::pair<std::string, std::string>> snapshotCalls()
    {
        auto calls = takeCalls();
        std::erase_if(calls, [](const auto& call) { return !call.first.ends_with(".onInit") && !call.first.ends_with(".onSnapshot"); });
        return calls;
    }
    void showLoaded(std::vector<ModelDownloadActivityEntry> entries)
    {
        writePage();
        controller->show();
        controller->apply(std::move(entries));
        webView()->reportNavigation({NavigationResult::Kind::finished, {}});
        takeCalls();
    }

    std::shared_ptr<ModelDownloadWindowController> controller;
};

TEST_F(ModelDownloadPanelTest, SnapshotsCountFinishedDownloadsAndSayWhatNeedsAttention)
{
    struct Case {
        std::vector<std::string> statuses;
        std::string headline;
        std::int64_t percentage;
        bool complete;
    };
    const std::vector<Case> cases{{{"completed", "downloading"}, "Downloading models…", 50, false},
                                  {{"completed", "failed"}, "Download needs attention", 50, false},
                                  {{"completed", "skipped_installed", "failed"}, "Download needs attention", 66, false},
                                  {{"completed", "completed"}, "Model setup complete", 100, true},
                                  {{}, "Downloading models…", 0, false}};
    for (const auto& c : cases) {
        std::vector<ModelDownloadActivityEntry> entries;
        for (const auto& status : c.statuses)
            entries.push_back(download("llm-" + status, status));
        const auto snapshot = controller->snapshot(entries);
        EXPECT_EQ(snapshot.phaseMessage, c.headline) << c.statuses.size();
        EXPECT_EQ(snapshot.quantizedPercentage, c.percentage) << c.headline;
        EXPECT_EQ(snapshot.isComplete, c.complete) << c.headline;
    }
    const auto rows = controller->snapshot({download("a-1", "downloading", 0.25, "  fetching \n"), download("b-1", "failed", 1, "bad"),
                                            download("c-1", "queued", 0, "   ")})
                          .jsonObject(true);
    EXPECT_TRUE(rows.at("appIconDataUrl").is_null());
    const auto& models = rows.at("models").as_array();
    EXPECT_EQ(models[0], json::parse(R"({"modelId":"a-1","status":"downloading","progress":25.0,"totalDownloaded":10,"totalSize":20,
                                        "isRetrying":false,"message":"fetching"})"));
    EXPECT_TRUE(models[1].at("message").is_null());
    EXPECT_TRUE(models[2].at("message").is_null());
}

TEST_F(ModelDownloadPanelTest, ThePanelSitsInTheCornerOfTheScreenUnderThePointerAndLoadsWithTheFirstSnapshot)
{
    writePage();
    controller->show();
    const auto panel = controller->panel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->title(), "Model Downloads");
    EXPECT_TRUE(panel->style().isPanel && panel->style().borderless && panel->style().nonactivating);
    EXPECT_EQ(panel->level(), platform::WindowLevel::floating);
    EXPECT_EQ(panel->frame(), (platform::Rect{{1440 + 1920 - 280 - 16, 40 + 16}, {280, 220}}));
    EXPECT_TRUE(panel->isVisible());
    // Registering for appearance changes pushes the theme once.
    const auto atShow = takeCalls();
    ASSERT_EQ(atShow.size(), 1u);
    EXPECT_EQ(atShow[0].first, "window.nuvloModelDownloadPanel.onThemeChanged");

    controller->apply({download("llm-qwen3-8b", "downloading")});
    controller->apply({download("llm-qwen3-8b", "downloading", 0.5)});
    // A snapshot while the page loads goes straight to it; the page starts from the first one.
    const auto whileLoading = snapshotCalls();
    ASSERT_EQ(whileLoading.size(), 1u);
    EXPECT_EQ(whileLoading[0].first, "window.nuvloModelDownloadPanel.onSnapshot");
    webView()->reportNavigation({NavigationResult::Kind::finished, {}});
    controller->apply({download("llm-qwen3-8b", "completed", 1)});
    const auto calls = snapshotCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "window.nuvloModelDownloadPanel.onInit");
    const auto init = json::parse(calls[0].second.substr(0, calls[0].second.size() - 1)).as_object();
    EXPECT_EQ(init.at("snapshot").at("models").at(0).at("progress").to_number<double>(), 25.0);
    EXPECT_TRUE(init.at("snapshot").as_object().contains("appIconDataUrl"));
    EXPECT_EQ(calls[1].first, "window.nuvloModelDownloadPanel.onSnapshot");
    const auto later = json::parse(calls[1].second.substr(0, calls[1].second.size() - 1)).as_object();
    EXPECT_FALSE(later.contains("appIconDataUrl"));
    EXPECT_EQ(later.at("phaseMessage"), "Model setup complete");
}

TEST_F(ModelDownloadPanelTest, ThePageResizesWithinBoundsKeepingTheBottomRightCorner)
{
    showLoaded({download("llm-qwen3-8b", "downloading")});
    const auto before = controller->panel()->frame();
    post({{"type", "requestResize"}, {"width", 301}, {"height", 300}});
    post({{"type", "requestResize"}, {"width", 260}, {"height", 139}});
    EXPECT_EQ(controller->panel()->frame(), before);
    post({{"type", "requestResize"}, {"width", 300}, {"height", 420}});
    const auto after = controller->panel()->frame();
    EXPECT_EQ(after.size, (platform::Size{308, 428}));
    EXPECT_EQ(after.maxX(), before.maxX());
    EXPECT_EQ(after.minY(), before.minY());
    for (const auto& [width, height] : testing::pageSizeRequests()) {
        post(boost::json::object{{"type", "requestResize"}, {"width", width}, {"height", height}});
        const auto frame = controller->panel()->frame();
        EXPECT_TRUE(testing::liesOnAScreen(frame, platform->windows->screens())) << json::write(width) << " x " << json::write(height);
        EXPECT_TRUE(frame.size == after.size || frame.size == (platform::Size{308.25, 208}) || frame.size == (platform::Size{308, 308.25}))
            << testing::describeFrame(frame);
    }
}

TEST_F(ModelDownloadPanelTest, CancelAndRetryGoToTheBackendForListedModelsFromThePanelsOwnPage)
{
    backend->script("POST", "/models/cancel", {ScriptedAnswer::json(500, "{}")});
    backend->script("POST", "/models/download", {ScriptedAnswer::json(200, "{}")});
    showLoaded({download("llm-qwen3-8b", "downloading"), download("plain", "failed")});
    post({{"type", "cancelModel"}, {"modelId", "llm-qwen3-8b"}}, false);
    post({{"type", "cancelModel"}, {"modelId", "llm-other"}});
    post({{"type", "retryModel"}, {"modelId", "plain"}});
    post({{"type", "cancelModel"}, {"modelId", "llm-qwen3-8b"}, {"protocolVersion", 2}});
    env.settle();
    EXPECT_TRUE(requestsTo("/models/cancel").empty());
    EXPECT_TRUE(requestsTo("/models/download").empty());

    post({{"type", "cancelModel"}, {"modelId", "llm-qwen3-8b"}});
    post({{"type", "retryModel"}, {"modelId", "llm-qwen3-8b"}});
    env.settle();
    const auto cancels = requestsTo("/models/cancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(json::parse(cancels[0].body), json::parse(R"({"model_type":"llm","variant":"qwen3-8b"})"));
    const auto retries = requestsTo("/models/download");
    ASSERT_EQ(retries.size(), 1u);
    EXPECT_EQ(json::parse(retries[0].body), json::parse(R"({"request":{"model_type":"llm","variant":"qwen3-8b"}})"));
}

TEST_F(ModelDownloadPanelTest, DismissFadesOutThenTheNextShowBuildsAFreshPanel)
{
    showLoaded({download("llm-qwen3-8b", "downloading")});
    const auto first = controller->panel();
    post({{"type", "dismiss"}});
    controller->show();
    env.fastForwardBy(150ms);
    EXPECT_DOUBLE_EQ(first->alphaValue(), 0.5);
    env.fastForwardBy(149ms);
    env.settle();
    EXPECT_TRUE(first->isVisible());
    env.fastForwardBy(1ms);
    env.settle();
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(controller->panel());
    EXPECT_FALSE(controller->webViewHost());
    EXPECT_TRUE(controller->entries().empty());

    controller->show();
    ASSERT_TRUE(controller->panel());
    EXPECT_NE(controller->panel(), first);
    EXPECT_FALSE(controller->panel()->performClose());
    env.fastForwardBy(300ms);
    env.settle();
    EXPECT_FALSE(controller->panel());
}

TEST_F(ModelDownloadPanelTest, TheIconGoesToThePageAsAPNGDataURLOrNotAtAll)
{
    EXPECT_EQ(ModelDownloadMiniPanelTheme::appIconDataUrl(), std::nullopt);
    platform->application->setIconTIFFRepresentation("not an image");
    EXPECT_EQ(ModelDownloadMiniPanelTheme::appIconDataUrl(), std::nullopt);

    std::ifstream file(std::filesystem::path(NUVLO_SOURCE_DIR) / "Tests/Platform/Images/Fixtures/two-by-two.tiff", std::ios::binary);
    const std::string tiff{std::istreambuf_iterator<char>(file), {}};
    platform->application->setIconTIFFRepresentation(tiff);
    const auto url = ModelDownloadMiniPanelTheme::appIconDataUrl();
    ASSERT_TRUE(url);
    constexpr std::string_view prefix = "data:image/png;base64,";
    ASSERT_TRUE(url->starts_with(prefix));
    EXPECT_EQ(url->find_first_of("\r\n"), std::string::npos);
    // The PNG inside holds the icon's pixels.
    const auto png = decodedBase64(url->substr(prefix.size()));
    ASSERT_EQ(platform::Image::fromData(png)->format, platform::ImageFormat::png);
    EXPECT_EQ(platform::Bitmap::decode(png), platform::Bitmap::decode(tiff));
}

} // namespace
} // namespace nuvlo
