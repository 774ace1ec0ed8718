// The injected page scripts, run for real in headless Chromium against the stand-in backend.
#include <fstream>
#include <regex>

#include <unistd.h>

#include <gtest/gtest.h>

#include "App/ArtifactPreviews/PreviewConsoleForwarder.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Chromium/ChromiumPage.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StandInBackend/StandInBackend.h"
#include "Support/StandInBackend/StartupFiles.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"
#include "Support/WebView/PageConsoleForwarder.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/PlainTextPasteShortcutMonitor.h"

namespace nuvlo::testing {
namespace {

namespace json = boost::json;
using platform::headless::HeadlessWebView;

// Records what the page's own fetch is handed, so a test sees what the wrapper passed on.
constexpr std::string_view kRecordingFetch = R"JS((function () {
  var realFetch = window.fetch.bind(window);
  window.__fetches = [];
  window.fetch = function (input, init) {
    var headers = new Headers(init && init.headers !== undefined ? init.headers : undefined);
    window.__fetches.push({ url: String(input), token: headers.get("X-Nuvlo-Token") });
    return realFetch(input, init);
  };
})();)JS";

class PageScriptsInChromium : public PlatformTest {
protected:
    PageScriptsInChromium() { AestheticSystem::restoreInitialValues(); }

    // The trusted folder's page `name`, as a file URL.
    std::string page(const std::string& name, const std::string& body = "") const
    {
        return "file://" + assets.write(name, "<!doctype html><html><head></head><body>" + body + "</body></html>").string();
    }

    NuvloWebViewConfigurationFactory::Options options() const
    {
        return {.webviewToken = WebViewBackendAccess::webviewToken(store),
                .backendPortProvider = [port = backend.port()] { return BackendPort{port, true}; },
                .trustedAssetRootPath = (assets / "Resources").string(),
                .blueprintReveal = true,
                .textScale = 1.0};
    }

    // A first-click web view on `configuration`, run by a Chromium tab.
    std::unique_ptr<ChromiumPage> open(platform::WebViewConfiguration configuration)
    {
        firstClick = FirstClickWebView::make({{0, 0}, {800, 600}}, std::move(configuration));
        webView = platform.webViews->webViews().back();
        return std::make_unique<ChromiumPage>(harness, webView);
    }

    std::string webviewToken() const
    {
        std::ifstream in(BackendCredentialStore::credentialsFile(env.home()));
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        return BackendCredentials::parse(bytes).value().webviewToken;
    }

    void scriptCORS(const std::string& path)
    {
        auto preflight = ScriptedAnswer::text(204, "");
        preflight.headers.set("Access-Control-Allow-Origin", "null");
        preflight.headers.set("Access-Control-Allow-Headers", "X-Nuvlo-Token");
        preflight.headers.set("Access-Control-Allow-Private-Network", "true");
        backend.script("OPTIONS", path, {preflight});
        auto answer = ScriptedAnswer::json(200, "{}");
        answer.headers.set("Access-Control-Allow-Origin", "null");
        backend.script("GET", path, {answer});
    }

    std::vector<RecordedRequest> requestsTo(const std::string& path, const std::string& method) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : backend.requests())
            if (request.path == path && request.method == method)
                found.push_back(request);
        return found;
    }

    TemporaryDirectory assets;
    StandInBackend backend;
    std::shared_ptr<BackendCredentialStore> store = std::make_shared<BackendCredentialStore>(
        platform.fileSystem, BackendCredentialStore::credentialsFile(env.home()), std::uint32_t(::getuid()));
    ChromiumHarness harness{env};
    std::shared_ptr<FirstClickWebView> firstClick;
    std::shared_ptr<HeadlessWebView> webView;
};

TEST_F(PageScriptsInChromium, FetchesToTheBackendCarryThePageTokenFromACredentialReply)
{
    // Configured before the backend wrote its credentials: the page starts with a null token.
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options());
    auto scripts = configuration.userContentController->userScripts();
    configuration.userContentController->removeAllUserScripts();
    configuration.userContentController->addUserScript({.source = std::string(kRecordingFetch)});
    for (auto& script : scripts)
        configuration.userContentController->addUserScript(std::move(script));
    writeCredentialsFile(env.home());
    const std::string token = webviewToken();
    scriptCORS("/probe");
    auto tab = open(std::move(configuration));
    tab->load(page("Resources/index.html"));
    ASSERT_EQ(tab->evaluate("window.__nuvloBackendAuthorizationInstalled"), true);

    const std::string port = std::to_string(backend.port());
    struct Case {
        std::string call;
        json::value token;
    };
    const std::vector<Case> cases{
        {"fetch('http://localhost:" + port + "/probe')", json::value(token)},
        {"fetch('http://localhost:" + port + "/probe', {headers: {'X-Nuvlo-Token': 'the-page-value'}})",
         "the-page-value"},
        {"fetch('http://127.0.0.1:" + std::to_string(backend.port() + 1) + "/probe')", nullptr},
        {"fetch('https://127.0.0.1:" + port + "/probe')", nullptr},
        {"fetch('http://someone@localhost:" + port + "/probe')", nullptr},
    };
    for (const auto& c : cases) {
        const auto recorded = tab->evaluate("(async () => { window.__fetches = []; try { await " + c.call +
                                            "; } catch (error) {} return window.__fetches; })()");
        ASSERT_EQ(recorded.as_array().size(), 1u) << c.call;
        EXPECT_EQ(recorded.as_array()[0].at("token"), c.token) << c.call;
    }
    // The token reached the backend through the browser's own preflight, and the page's value was kept.
    const auto arrived = requestsTo("/probe", "GET");
    ASSERT_EQ(arrived.size(), 2u);
    EXPECT_EQ(arrived[0].headers.get("X-Nuvlo-Token"), token);
    EXPECT_EQ(arrived[1].headers.get("X-Nuvlo-Token"), "the-page-value");
    const auto preflights = requestsTo("/probe", "OPTIONS");
    ASSERT_FALSE(preflights.empty());
    EXPECT_EQ(preflights[0].headers.get("Origin"), "null");
}

TEST_F(PageScriptsInChromium, SocketsToTheBackendOfferTheTokenAfterThePagesProtocols)
{
    writeCredentialsFile(env.home());
    WebSocketScript socket;
    socket.protocol = "nuvlo.v1";
    backend.scriptWebSocket("/ws", socket);
    auto tab = open(NuvloWebViewConfigurationFactory::makeConfiguration(options()));
    tab->load(page("Resources/socket.html"));
    const std::string url = "ws://localhost:" + std::to_string(backend.port()) + "/ws";
    tab->evaluate("new WebSocket('" + url + "', 'a'); new WebSocket('" + url + "', 'nuvlo.v1'); true");
    harness.waitUntil([&] { return backend.sockets().size() == 2; }, "two sockets to the stand-in");

    const std::string token = webviewToken();
    std::multiset<std::string> offered;
    for (const auto& socket : backend.sockets())
        offered.insert(socket.upgrade.headers.get("Sec-WebSocket-Protocol").value_or(""));
    EXPECT_EQ(offered, (std::multiset<std::string>{"a, nuvlo.v1, nuvlo.token." + token, "nuvlo.v1, nuvlo.token." + token}));
    EXPECT_EQ(tab->evaluate("WebSocket.OPEN === 1 && WebSocket.CLOSED === 3 && new WebSocket('" + url +
                            "') instanceof WebSocket"),
              true);
}

TEST_F(PageScriptsInChromium, TheAuthorizationInstallsOnceAndOnlyUnderTheTrustedFolder)
{
    writeCredentialsFile(env.home());
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options());
    configuration.userContentController->addUserScript(configuration.userContentController->userScripts().back());
    auto tab = open(std::move(configuration));

    tab->load(page("Resources/twice.html"));
    EXPECT_EQ(tab->evaluate("window.__nuvloBackendAuthorizationInstalled === true && window.fetch.name"), "nuvloFetch");
    EXPECT_EQ(tab->postCount("nuvloBackendCredentials"), 1u);

    tab->load(page("Elsewhere/outside.html"));
    EXPECT_EQ(tab->evaluate("typeof window.__nuvloBackendAuthorizationInstalled"), "undefined");
    EXPECT_EQ(tab->evaluate("window.fetch.name"), "fetch");
    EXPECT_EQ(tab->evaluate("WebSocket.name"), "WebSocket");
    EXPECT_EQ(tab->postCount("nuvloBackendCredentials"), 1u);
}

TEST_F(PageScriptsInChromium, OnlyTheTrustedMainFrameGetsCredentials)
{
    writeCredentialsFile(env.home());
    page("Resources/child.html");
    auto tab = open(NuvloWebViewConfigurationFactory::makeConfiguration(options()));
    tab->load(page("Resources/parent.html", "<iframe src=\"child.html\"></iframe>"));
    const std::string ask = "window.webkit.messageHandlers.nuvloBackendCredentials.postMessage(null)"
                            ".then(function (reply) { return reply.port; }, function (error) { return error.message; })";
    EXPECT_EQ(tab->evaluate(ask), json::value(std::to_string(backend.port())));
    EXPECT_EQ(tab->evaluateInChildFrame(ask), "untrusted_frame");
}

TEST_F(PageScriptsInChromium, PageEffectsOfTheInjectedScripts)
{
    struct TextScaleCase {
        double scale;
        std::string property;
    };
    for (const auto& c : std::vector<TextScaleCase>{{1.0, "1"}, {0.93, "0.9"}, {1.3, "1.25"}}) {
        auto configured = options();
        configured.textScale = c.scale;
        auto tab = open(NuvloWebViewConfigurationFactory::makeConfiguration(configured));
        tab->load(page("Resources/scale.html"));
        EXPECT_EQ(tab->evaluate("document.documentElement.style.getPropertyValue('--text-scale')"), json::value(c.property))
            << c.scale;
    }

    auto tab = open(NuvloWebViewConfigurationFactory::makeConfiguration(options()));
    tab->load(page("Resources/effects.html",
                   "<textarea id=\"area\"></textarea><input id=\"line\" type=\"text\">"
                   "<input id=\"number\" type=\"number\"><div id=\"composer\" class=\"rich-text-composer-editor\" "
                   "contenteditable=\"true\"></div>"));

    const auto theme = AestheticWebPayload::themePayload();
    const std::vector<std::pair<std::string, std::string>> properties{
        {"backgroundPrimary", "--background-primary"}, {"backgroundSecondary", "--background-secondary"},
        {"backgroundTertiary", "--background-tertiary"}, {"primary", "--primary"}, {"secondary", "--secondary"},
        {"textSecondary", "--text-secondary"}, {"textTertiary", "--text-tertiary"},
        {"recordingBase", "--recording-base"}, {"recordingAccent", "--recording-accent"},
        {"processingBase", "--processing-base"}, {"processingAccent", "--processing-accent"},
        {"successBase", "--success-base"}, {"warningBase", "--warning-base"}, {"errorBase", "--error-base"},
        {"readyBase", "--ready-base"}, {"readyAccent", "--ready-accent"}};
    for (const auto& [key, property] : properties)
        EXPECT_EQ(tab->evaluate("document.documentElement.style.getPropertyValue('" + property + "')"), theme.at(key))
            << property;
    EXPECT_EQ(tab->evaluate("document.documentElement.style.length"), 16 + 1);
    EXPECT_EQ(tab->evaluate("document.documentElement.dataset.surfaceFinish"), "metal");
    EXPECT_EQ(tab->evaluate("window.nuvloBlueprintReveal"), true);

    // Native code inserts, the page answers; the text arrives exactly.
    struct InsertCase {
        std::string focus;
        std::string text;
        std::string read;
        bool inserted;
    };
    const std::string tricky = "say \"hi\" \\ and 'bye'\nsecond line\n\tthird \u00e9";
    const std::vector<InsertCase> inserts{
        {"area", tricky, "document.getElementById('area').value", true},
        {"composer", tricky, "document.getElementById('composer').textContent", true},
        {"line", "one \"line\" \\ only", "document.getElementById('line').value", true},
        {"number", "12", "document.getElementById('number').value", false},
        {"area", "", "document.getElementById('area').value", false},
    };
    for (const auto& c : inserts) {
        tab->evaluate("document.querySelectorAll('textarea, input').forEach(e => e.value = ''); "
                      "document.getElementById('composer').textContent = ''; "
                      "document.getElementById('" + c.focus + "').focus(); true");
        std::optional<bool> answer;
        PlainTextPasteShortcutMonitor::insertPlainText(c.text, webView, [&](bool inserted) { answer = inserted; });
        harness.waitUntil([&] { return answer.has_value(); }, "the page's insert");
        EXPECT_EQ(*answer, c.inserted) << c.focus << ": " << c.text;
        EXPECT_EQ(tab->evaluate(c.read), json::value(c.inserted ? c.text : "")) << c.focus << ": " << c.text;
    }

    // The page leaves Command-Shift-V to native code, and no other combination.
    struct KeyCase {
        std::string modifiers;
        bool prevented;
    };
    for (const auto& c : std::vector<KeyCase>{{"metaKey: true, shiftKey: true", true},
                                              {"metaKey: true, shiftKey: true, altKey: true", false},
                                              {"metaKey: true", false}}) {
        EXPECT_EQ(tab->evaluate("document.getElementById('area').focus(); !document.getElementById('area')"
                                ".dispatchEvent(new KeyboardEvent('keydown', { key: 'V', bubbles: true, cancelable: true, " +
                                c.modifiers + " }))"),
                  c.prevented)
            << c.modifiers;
    }

    // Native calls into the page: a function with JSON arguments, and an event for the page's handler.
    tab->evaluate("window.calls = []; window.f = function () { window.calls.push(Array.from(arguments)); }; "
                  "window.addEventListener('nuvlo-window-visibility', e => window.calls.push(e.detail)); true");
    callNuvloFunction(webView, "f", {json::value("a\"b"), json::value(2)});
    callNuvloEventHandler(webView,
                          "(function (detail) { window.dispatchEvent(new CustomEvent('nuvlo-window-visibility', "
                          "{ detail: detail })); })",
                          json::object{{"visible", false}, {"blueprintReveal", true}});
    harness.waitUntil([&] { return webView->pendingEvaluations().empty(); }, "the native calls");
    EXPECT_EQ(tab->evaluate("JSON.stringify(window.calls)"), R"([["a\"b",2],{"visible":false,"blueprintReveal":true}])");
}

TEST_F(PageScriptsInChromium, TheBoardsMeetingPageIsMarkedEmbeddedAndRevealsNoBlueprint)
{
    using meeting::MeetingAssistantWebView;
    struct Case {
        bool embedded;
        json::value mark;
        bool reveal;
    };
    // The configuration asks for the reveal; only the board's copy turns it off.
    for (const auto& c : std::vector<Case>{{true, "true", false}, {false, "undefined", true}}) {
        const auto meetingPage = MeetingAssistantWebView::make({MeetingAssistantWebView::meetingEntry, c.embedded}, options());
        ChromiumPage tab(harness, platform.webViews->webViews().back());
        tab.load(page("Resources/MeetingAssistantWebAssets/src/entries/meeting-assistant.html"));
        EXPECT_EQ(tab.evaluate("String(document.documentElement.dataset.meetingAssistantEmbedded)"), c.mark) << c.embedded;
        EXPECT_EQ(tab.evaluate("window.nuvloBlueprintReveal"), c.reveal) << c.embedded;
    }
}

TEST_F(PageScriptsInChromium, ThePageConsoleForwarderPostsLevelsAndUncaughtErrorsToItsHandler)
{
    std::vector<json::value> lines;
    platform::WebViewConfiguration configuration;
    auto& content = *configuration.userContentController;
    content.addUserScript({PageConsoleForwarder::script("ambientSuggestionsLog"), platform::InjectionTime::atDocumentStart, false});
    content.addScriptMessageHandler("ambientSuggestionsLog", [&](const platform::ScriptMessage& message) {
        lines.push_back(message.body);
    });
    auto tab = open(std::move(configuration));
    tab->load(page("Resources/console.html"));
    tab->evaluate("console.warn('a', 1); console.log({}); setTimeout(function () { throw new Error('boom'); }, 0); true");
    harness.waitUntil([&] { return lines.size() >= 3; }, "the two lines and the error");
    EXPECT_EQ(lines[0], (json::object{{"level", "warn"}, {"message", "a 1"}}));
    EXPECT_EQ(lines[1], (json::object{{"level", "log"}, {"message", "[object Object]"}}));
    const std::string error(lines[2].at("message").as_string());
    EXPECT_EQ(lines[2].at("level"), "error");
    EXPECT_TRUE(error.starts_with("JS Error: Uncaught Error: boom at ") || error.starts_with("JS Error: Error: boom at ") ||
                error.starts_with("JS Error: boom at "))
        << error;
    EXPECT_TRUE(std::regex_search(error, std::regex(R"( at .*:\d+:\d+$)"))) << error;
}

TEST_F(PageScriptsInChromium, ThePreviewConsoleForwarderReportsEveryKindOfTrouble)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<json::value> shell;
    platform::WebViewConfiguration configuration;
    auto& content = *configuration.userContentController;
    content.addUserScript({PreviewConsoleForwarder::scriptSource(true), platform::InjectionTime::atDocumentStart, false});
    content.addScriptMessageHandler("jsLog", [&](const platform::ScriptMessage& message) {
        const auto& body = message.body.as_object();
        lines.emplace_back(body.at("level").as_string(), body.at("message").as_string());
    });
    content.addScriptMessageHandler("localWebPreviewBridge", [&](const platform::ScriptMessage& message) {
        shell.push_back(message.body);
    });
    page("Resources/frame.html");
    auto tab = open(std::move(configuration));
    tab->load(page("Resources/shell.html", "<script type=\"module\" src=\"data:text/javascript,window.shellLoaded=1\"></script>"
                                           "<script src=\"missing.js\"></script><iframe src=\"frame.html\"></iframe>"));
    harness.waitUntil([&] { return !shell.empty(); }, "the shell's module loaded");
    EXPECT_EQ(shell, (std::vector<json::value>{json::object{{"type", "rendererReady"}}}));
    EXPECT_EQ(tab->evaluate("window.shellLoaded"), 1);

    tab->evaluate("console.log('a', 1); console.warn('w'); console.error('e'); "
                  "setTimeout(function () { throw new Error('boom'); }, 0); Promise.reject(new Error('nope')); true");
    tab->evaluateInChildFrame("console.log('from the frame'); true");
    const auto has = [&](const std::string& level, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
            return line.first == level && line.second.starts_with(start);
        });
    };
    harness.waitUntil([&] { return has("error", "JS Error: ") && has("error", "Unhandled promise rejection: "); },
                      "the error and the rejection");
    EXPECT_TRUE(has("log", "a 1"));
    EXPECT_TRUE(has("warn", "w"));
    EXPECT_TRUE(has("error", "e"));
    EXPECT_TRUE(has("log", "from the frame"));
    EXPECT_TRUE(has("error", "Resource load failed: file://") && has("error", "Resource load failed: file://" +
                                                                             (assets / "Resources/missing.js").string()));
    EXPECT_TRUE(has("error", "Unhandled promise rejection: Error: nope"));
    const auto error = std::find_if(lines.begin(), lines.end(), [](const auto& line) { return line.second.starts_with("JS Error: "); });
    // Evaluated code has no file name, so only the line and column follow.
    EXPECT_TRUE(std::regex_search(error->second, std::regex("boom at .*:\\d+:\\d+$"))) << error->second;
    EXPECT_EQ(shell.size(), 1u) << "only the top frame bootstraps the shell";
}

} // namespace
} // namespace nuvlo::testing
