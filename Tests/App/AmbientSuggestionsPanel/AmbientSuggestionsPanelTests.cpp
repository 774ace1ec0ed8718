// The proactive-suggestions panel as the page, the user and the backend meet it: the init
// handshake on virtual time, the rows accepted and rejected, the window's controls and the native
// model menu.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "App/AgentTaskResult/AgentTaskResultTest.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWebView.h"
#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWindowController.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Menu.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Host = AmbientSuggestionsPanelWebView;
using platform::headless::HeadlessWebView;

constexpr std::string_view suggestionTemplate =
    R"({"suggestion_id":"ID","created_at":"2026-12-19T06:00:00Z","content_fingerprint":"f","app_name":"Mail",)"
    R"("window_title":"Inbox","capability":"agent_task","suggestion_type":"reply","title":"T","summary":"S",)"
    R"("instruction":"Reply to Ann","context_text":"Ann asked","confidence":0.75,"outcome":"suggested",)"
    R"("auto_execute_eligible":false})";

AmbientSuggestionRecord suggestionNamed(const std::string& id)
{
    auto record = json::decodeJSON<AmbientSuggestionRecord>(suggestionTemplate);
    record.suggestionId = id;
    return record;
}

class AmbientSuggestionsPanel : public AgentTaskResultTest {
protected:
    AmbientSuggestionsPanel()
    {
        AestheticSystem::restoreInitialValues();
        const auto file = resources() / Host::assetFolderName / Host::pagePath;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<!doctype html><title>suggestions</title>";
        Host::hostOptions() = [this] {
            NuvloWebViewConfigurationFactory::Options options;
            options.webviewToken = [] { return std::optional<std::string>(); };
            options.backendPortProvider = [this] { return port; };
            options.trustedAssetRootPath = resources().string();
            return options;
        };
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 40}, {1440, 835}}}});
        backend->script("POST", "/api/v1/agent-tasks/process", {ScriptedAnswer::json(200, R"({"success":true})")});
    }
    ~AmbientSuggestionsPanel() override
    {
        if (controller->panel())
            controller->panel()->orderOut();
        controller.reset();
        env.settle();
        Host::hostOptions() = WebViewBackendAccess::defaultOptions;
        AestheticSystem::restoreInitialValues();
    }

    HeadlessWebView& page() const { return dynamic_cast<HeadlessWebView&>(*controller->webViewHost()->webView()); }
    std::string pageURL() const { return FileURL::fromPath((resources() / Host::assetFolderName / Host::pagePath).string()); }

    void postPage(boost::json::object body, bool isMainFrame = true)
    {
        page().postScriptMessage(Host::handlerName, std::move(body), pageURL(), isMainFrame);
        env.settle();
    }
    void loadFinishes()
    {
        page().reportNavigation({platform::NavigationResult::Kind::finished, {}});
        env.settle();
    }
    // The port is known, the load ends and the page acknowledges; the calls so far are read away.
    void pageIsReady()
    {
        port = {client().currentPort(), true};
        loadFinishes();
        postPage({{"type", "ambientPanelReady"}});
        takeCalledFunctions(page());
    }
    // The arguments of each call of the page function since the last take, as one array per call;
    // the calls are completed as the page would.
    std::vector<boost::json::array> callArguments(const std::string& function)
    {
        env.settle();
        const auto prefix = "window.nuvloAmbientSuggestions." + function + "(";
        std::vector<boost::json::array> calls;
        for (const auto& evaluation : page().pendingEvaluations()) {
            if (!evaluation.script.starts_with(prefix))
                continue;
            const auto inner = evaluation.script.substr(prefix.size(), evaluation.script.rfind(')') - prefix.size());
            calls.push_back(json::parse("[" + inner + "]").as_array());
            page().completeEvaluation(evaluation.identifier, nullptr);
        }
        return calls;
    }
    // The first argument of each call.
    std::vector<boost::json::value> calls(const std::string& function)
    {
        std::vector<boost::json::value> firsts;
        for (const auto& arguments : callArguments(function))
            firsts.push_back(arguments.empty() ? boost::json::value() : arguments.front());
        return firsts;
    }
    std::size_t logged(const std::string& text) const
    {
        return std::count_if(devLog.begin(), devLog.end(), [&](const DevLogEntry& entry) {
            return entry.text.find(text) != std::string::npos && entry.context == "AmbientSuggestions";
        });
    }
    std::vector<RecordedRequest> outcomes(const std::string& id) const
    {
        return requestsTo("/ambient-suggestions/suggestions/" + id + "/outcome");
    }

    std::shared_ptr<AmbientSuggestionsPanelWindowController> controller =
        std::make_shared<AmbientSuggestionsPanelWindowController>(&client());
    std::vector<DevLogEntry> devLog;
    runtime::Subscription devLogTap = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLog.push_back(entry); });
};

TEST_F(AmbientSuggestionsPanel, APresentedSuggestionOpensTheFixedPanelAndReachesThePageOnceReady)
{
    controller->presentSuggestion(suggestionNamed("s1"));
    const auto panel = controller->panel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isKeyWindow());
    EXPECT_EQ(panel->title(), "Proactive Suggestions");
    EXPECT_EQ(panel->frame(), (platform::Rect{{16, 875 - 16 - 276}, {392, 276}}));
    EXPECT_EQ(panel->sizeLimits().minSize, (platform::Size{360, 220}));

    // Sent before the page loaded, the first suggestion is lost to it until the page is ready.
    pageIsReady();
    controller->presentSuggestion(suggestionNamed("s2"));
    const auto upserts = calls("upsertSuggestion");
    ASSERT_EQ(upserts.size(), 1u);
    EXPECT_EQ(upserts.front().at("suggestion_id"), "s2");

    page().reportNavigation({platform::NavigationResult::Kind::finished, {}});
    env.settle();
    postPage({{"type", "ambientPanelReady"}});
    const auto replayed = calls("upsertSuggestion");
    ASSERT_EQ(replayed.size(), 2u) << "every open suggestion after the ack";
    EXPECT_EQ(replayed[0].at("suggestion_id"), "s1");
    EXPECT_FALSE(replayed[0].as_object().contains("details")) << "absent optionals stay absent";

    // Dismissed, it stays made with its list; the next show brings the same panel back where it was.
    panel->setFrame({{300, 300}, {392, 276}});
    postPage({{"type", "dismissPanel"}});
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(controller->suggestions.size(), 2u);
    controller->showPanel();
    EXPECT_EQ(controller->panel(), panel);
    EXPECT_EQ(panel->frame().origin, (platform::Point{300, 300}));
}

TEST_F(AmbientSuggestionsPanel, TheInitIsResentUntilThePageAcknowledgesIt)
{
    controller->showPanel();
    port = {client().currentPort(), true};
    loadFinishes();
    EXPECT_EQ(calls("onInit").size(), 1u);
    env.fastForwardBy(350ms);
    env.fastForwardBy(350ms);
    EXPECT_EQ(calls("onInit").size(), 2u);
    postPage({{"type", "ambientPanelReady"}});
    EXPECT_EQ(calls("onInit").size(), 1u) << "the ack asks for one more";
    EXPECT_EQ(logged("React ready ack received"), 1u);
    env.fastForwardBy(5s);
    EXPECT_TRUE(calls("onInit").empty());
    EXPECT_EQ(logged("Retrying init waiting for React ack (attempt 2)"), 1u);
    EXPECT_EQ(logged("Retrying init waiting for React ack (attempt 3)"), 0u);

    // A page that never answers gets eleven, 0.35 s apart, then the error.
    loadFinishes();
    const auto first = calls("onInit");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front().at("port"), client().currentPort());
    for (int resend = 1; resend <= 10; ++resend) {
        env.fastForwardBy(349ms);
        EXPECT_TRUE(calls("onInit").empty()) << resend;
        env.fastForwardBy(1ms);
        EXPECT_EQ(calls("onInit").size(), 1u) << resend;
    }
    env.fastForwardBy(5s);
    EXPECT_TRUE(calls("onInit").empty());
    EXPECT_EQ(logged("[AmbientSuggestionsPanelWebView] React did not acknowledge init"), 1u);
}

TEST_F(AmbientSuggestionsPanel, ThePortIsWaitedForThreeSecondsAndOnlyTheTrustedOneCounts)
{
    struct Case {
        runtime::Duration knownAfter;
        bool trusted;
        bool initSent;
    };
    for (const auto& [knownAfter, trusted, initSent] :
         {Case{1s, true, true}, Case{3100ms, true, false}, Case{1s, false, false}}) {
        SCOPED_TRACE(std::to_string(knownAfter.count()) + (trusted ? " trusted" : " untrusted"));
        devLog.clear();
        controller = std::make_shared<AmbientSuggestionsPanelWindowController>(&client());
        controller->showPanel();
        port = {0, false};
        loadFinishes();
        env.fastForwardBy(knownAfter);
        port = {client().currentPort(), trusted};
        env.fastForwardBy(200ms);
        EXPECT_EQ(calls("onInit").size(), initSent ? 1u : 0u);
        env.fastForwardBy(4s);
        EXPECT_EQ(logged("API port unavailable; init not sent"), initSent ? 0u : 1u);
        controller->panel()->orderOut();
    }
}

TEST_F(AmbientSuggestionsPanel, TheThemeCarriesTheProcessingColourAsATriplet)
{
    auto values = AestheticSystem::user();
    values.processingBase = platform::Color::sRGB(0, 0, 1, 1);
    values.preferredFont = "Avenir-Light";
    AestheticSystem::load(values);
    controller->showPanel();
    pageIsReady();
    controller->refreshAppearance();
    const auto themes = callArguments("onThemeChanged");
    ASSERT_EQ(themes.size(), 1u);
    ASSERT_EQ(themes.front().size(), 2u);
    EXPECT_EQ(themes.front().at(0).at("processingRgb"), "0, 0, 255");
    EXPECT_EQ(themes.front().at(1).at("fontFamilyMedium"), "Avenir");
    for (const auto& evaluation : page().pendingEvaluations())
        ADD_FAILURE() << evaluation.script;
    port = {client().currentPort(), true};
    loadFinishes();
    const auto init = calls("onInit");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init.front().at("theme").at("processingRgb"), "0, 0, 255");
    EXPECT_EQ(init.front().at("fonts").at("fontFamilyBold"), "Avenir-Bold");
}

TEST_F(AmbientSuggestionsPanel, AnAcceptedRowLaunchesThenReportsAndAnUnknownOneDoesNothing)
{
    controller->presentSuggestion(suggestionNamed("s1"));
    pageIsReady();

    // From a frame other than the trusted page's main frame, nothing.
    postPage({{"type", "acceptSuggestion"}, {"suggestionId", "s1"}}, false);
    EXPECT_EQ(controller->suggestions.size(), 1u);
    postPage({{"type", "acceptSuggestion"}, {"suggestionId", "unknown"}});
    drive();
    EXPECT_TRUE(requestsTo("/api/v1/agent-tasks/process").empty());
    EXPECT_TRUE(outcomes("unknown").empty());
    EXPECT_TRUE(calls("removeSuggestion").empty());

    postPage({{"type", "acceptSuggestion"}, {"suggestionId", "s1"}});
    drive();
    EXPECT_TRUE(controller->suggestions.empty());
    EXPECT_EQ(calls("removeSuggestion"), std::vector<boost::json::value>{"s1"});
    EXPECT_EQ(requestsTo("/api/v1/agent-tasks/process").size(), 1u);
    const auto accepted = outcomes("s1");
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted.front().body, R"({"outcome":"accepted"})");

    // A rejection is reported even for a row the panel never had.
    postPage({{"type", "rejectSuggestion"}, {"suggestionId", "gone"}});
    drive();
    EXPECT_EQ(calls("removeSuggestion"), std::vector<boost::json::value>{"gone"});
    const auto rejected = outcomes("gone");
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected.front().body, R"({"outcome":"rejected"})");
}

TEST_F(AmbientSuggestionsPanel, ThePanelCollapsesToThePagesSizeOrTheScaledDefaultAndKeysHideIt)
{
    struct Case {
        boost::json::object message;
        double textScale;
        platform::Size collapsed;
    };
    const Case cases[] = {
        {{{"type", "toggleCollapsePanel"}, {"compactSize", {{"width", 500}, {"height", 80}}}}, 1.0, {392, 80}},
        {{{"type", "toggleCollapsePanel"}}, 1.25, {275, 80}},
        {{{"type", "toggleCollapsePanel"}, {"compactSize", {{"width", 200}}}}, 1.0, {220, 64}},
    };
    for (const auto& [message, textScale, collapsed] : cases) {
        SCOPED_TRACE(json::write(message));
        auto values = AestheticSystem::user();
        values.textScale = textScale;
        AestheticSystem::load(values);
        controller = std::make_shared<AmbientSuggestionsPanelWindowController>(&client());
        controller->showPanel();
        postPage(message);
        env.fastForwardBy(1s);
        EXPECT_EQ(controller->panel()->frame().size, collapsed);
        EXPECT_TRUE(controller->isCollapsed());
        postPage({{"type", "toggleCollapsePanel"}});
        env.fastForwardBy(1s);
        EXPECT_EQ(controller->panel()->frame().size, (platform::Size{392, 276}));
        controller->panel()->orderOut();
    }

    const auto panel = controller->panel();
    const auto command = [&](const char* key) {
        return platform->keyEvents->deliverKeyEvent({.modifiers = platform::KeyModifiers::command, .characters = key,
                                                     .charactersIgnoringModifiers = key, .windowNumber = panel->windowNumber()});
    };
    controller->showPanel();
    EXPECT_TRUE(command("w").has_value()) << "not consumed while another window is key";
    EXPECT_TRUE(panel->isVisible());
    panel->makeKeyAndOrderFront();
    EXPECT_FALSE(command("m").has_value());
    EXPECT_TRUE(panel->isMiniaturized());
    controller->showPanel();
    EXPECT_FALSE(panel->isMiniaturized());
    panel->makeKeyAndOrderFront();
    EXPECT_FALSE(command("W").has_value());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(AmbientSuggestionsPanel, TheModelMenuListsTheSectionsAndSendsTheChoice)
{
    controller->showPanel();
    pageIsReady();
    auto& menus = *platform->menus;
    const auto titles = [&] {
        std::vector<std::string> shown;
        for (const auto& item : menus.poppedUpMenu()->menu->items())
            shown.push_back(item.isSeparator ? "---" : item.title + (item.isEnabled ? "" : " (header)"));
        return shown;
    };
    postPage({{"type", "showModelPicker"},
              {"models", {{{"id", "l1"}, {"displayName", " Llama (8B) "}, {"isLocal", true}}, {{"id", "l2"}, {"isLocal", true}}}},
              {"selectedModelId", "l2"},
              {"anchorRect", {{"x", 10}, {"y", 20}, {"height", 30}}}});
    ASSERT_TRUE(menus.poppedUpMenu());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Local Models (header)", "  Llama", "* l2"}));
    const auto frame = controller->panel()->frame();
    EXPECT_EQ(menus.poppedUpMenu()->location, (platform::Point{frame.minX() + 10, frame.minY() + 276 - 20 - 30}));
    menus.choosePoppedUpItem("  Llama");
    EXPECT_EQ(calls("modelSelected"), std::vector<boost::json::value>{"l1"});

    postPage({{"type", "showModelPicker"},
              {"models", {{{"id", "a1"}, {"displayName", "(Turbo)"}}, {{"id", "l1"}, {"displayName", "Local"}, {"isLocal", true}}}},
              {"selectedModelId", "a1"},
              {"anchorRect", boost::json::object{}}});
    EXPECT_EQ(titles(), (std::vector<std::string>{"Local Models (header)", "  Local", "---", "API Models (header)", "* (Turbo)"}));
    menus.dismissPoppedUpMenu();
    EXPECT_TRUE(calls("modelSelected").empty());

    // Nothing to choose, nothing shown; a message without its keys is ignored.
    postPage({{"type", "showModelPicker"}, {"models", {{{"displayName", "no id"}}}}, {"selectedModelId", ""}, {"anchorRect", boost::json::object{}}});
    postPage({{"type", "showModelPicker"}, {"models", boost::json::array{}}});
    EXPECT_FALSE(menus.poppedUpMenu());
}

TEST_F(AmbientSuggestionsPanel, ConsoleLinesAreLoggedByLevelFromAnyFrame)
{
    controller->showPanel();
    page().postScriptMessage(Host::logHandlerName, boost::json::object{{"level", "warn"}, {"message", "slow"}}, "about:blank", false);
    page().postScriptMessage(Host::logHandlerName, boost::json::object{{"message", "plain"}}, pageURL(), true);
    env.settle();
    ASSERT_EQ(logged("[AmbientSuggestionsPanel JS] slow"), 1u);
    const auto warning = std::find_if(devLog.begin(), devLog.end(), [](const auto& entry) { return entry.text.find("slow") != std::string::npos; });
    EXPECT_EQ(warning->level, DevLogLevel::warning);
    EXPECT_EQ(logged("[AmbientSuggestionsPanel JS] plain"), 1u);
}

} // namespace
} // namespace nuvlo::testing
