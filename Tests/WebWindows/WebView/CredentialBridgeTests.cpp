#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StandInBackend/StartupFiles.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"
#include "Support/Appearance/TextScaleStep.h"

namespace nuvlo::testing {
namespace {

namespace json = boost::json;
using platform::headless::HeadlessWebView;

const std::string kRoot = "/bundle/Contents/Resources";

class CredentialBridgeTest : public PlatformTest {
protected:
    NuvloWebViewConfigurationFactory::Options options(bool trustedPort = true)
    {
        return {.webviewToken = WebViewBackendAccess::webviewToken(store),
                .backendPortProvider = [this, trustedPort] { return BackendPort{port, trustedPort}; },
                .trustedAssetRootPath = kRoot,
                .blueprintReveal = false,
                .textScale = 1.3};
    }

    std::shared_ptr<HeadlessWebView> webViewFor(const NuvloWebViewConfigurationFactory::Options& options)
    {
        return std::static_pointer_cast<HeadlessWebView>(
            platform.webViews->makeWebView(NuvloWebViewConfigurationFactory::makeConfiguration(options)));
    }

    platform::ScriptReply ask(HeadlessWebView& webView, const std::string& frameURL, bool isMainFrame = true)
    {
        auto reply = webView.postScriptMessageWithReply("nuvloBackendCredentials", nullptr, frameURL, isMainFrame);
        env.runUntilIdle();
        return reply->value().value();
    }

    void writeCredentials(const std::string& webviewToken)
    {
        const auto file = BackendCredentialStore::credentialsFile(env.home());
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << R"({"version":1,"host_token":")" << std::string(64, 'a') << R"(","webview_token":")"
                            << webviewToken << R"("})";
        ::chmod(file.c_str(), 0600);
    }

    std::int64_t port = 8765;
    std::shared_ptr<BackendCredentialStore> store = std::make_shared<BackendCredentialStore>(
        platform.fileSystem, BackendCredentialStore::credentialsFile(env.home()), std::uint32_t(::getuid()));
};

TEST_F(CredentialBridgeTest, TheConfigurationCarriesItsScriptsInOrder)
{
    const std::string token(64, 'b');
    writeCredentials(token);
    const auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options());
    EXPECT_EQ(configuration.preferences.at("allowFileAccessFromFileURLs"), true);
    const auto& scripts = configuration.userContentController->userScripts();
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0].source, "window.nuvloBlueprintReveal = false;");
    EXPECT_EQ(scripts[1].source, TextScaleStep::firstPaintScriptSource(1.3));
    EXPECT_NE(scripts[2].source.find("var token = \"" + token + "\";"), std::string::npos);
    EXPECT_NE(scripts[2].source.find("var backendPort = \"8765\";"), std::string::npos);
    EXPECT_NE(scripts[2].source.find("var trustedRoot = \"" + kRoot + "/\";"), std::string::npos);
    for (const auto& script : scripts) {
        EXPECT_EQ(script.injectionTime, platform::InjectionTime::atDocumentStart);
        EXPECT_TRUE(script.mainFrameOnly);
        EXPECT_EQ(script.world, platform::ContentWorld::page);
    }
    EXPECT_NE(configuration.userContentController->handler("nuvloBackendCredentials", platform::ContentWorld::page),
              nullptr);

    // Without a trusted folder, or with a port the page could not name, neither script nor handler.
    for (auto missing : {options(), options()}) {
        missing.trustedAssetRootPath = std::nullopt;
        const auto bare = NuvloWebViewConfigurationFactory::makeConfiguration(missing);
        EXPECT_EQ(bare.userContentController->userScripts().size(), 2u);
        EXPECT_TRUE(bare.userContentController->handlerNames(platform::ContentWorld::page).empty());
    }
    port = 0;
    EXPECT_TRUE(NuvloWebViewConfigurationFactory::makeConfiguration(options())
                    .userContentController->handlerNames(platform::ContentWorld::page)
                    .empty());
}

TEST_F(CredentialBridgeTest, TheScriptIsBuiltOnlyFromUsableValues)
{
    const std::string valid(64, 'c');
    struct Case {
        std::optional<std::string> token;
        std::int64_t port;
        std::optional<std::string> root;
        std::optional<std::string> tokenLiteral;
    };
    const std::vector<Case> cases{
        {valid, 1, "/r", "\"" + valid + "\""},
        {valid, 65535, "/r/", "\"" + valid + "\""},
        {std::string(63, 'c') + "C", 80, "/r", "null"},
        {std::string(65, 'c'), 80, "/r", "null"},
        {std::nullopt, 80, "/r", "null"},
        {valid, 0, "/r", std::nullopt},
        {valid, 65536, "/r", std::nullopt},
        {valid, 80, "", std::nullopt},
        {valid, 80, std::nullopt, std::nullopt},
        {valid, 80, std::string("/r\xff"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto script = NuvloWebViewConfigurationFactory::backendAuthorizationScriptSource(c.token, c.port, c.root);
        ASSERT_EQ(script.has_value(), c.tokenLiteral.has_value()) << c.port << " " << c.root.value_or("-");
        if (script) {
            EXPECT_NE(script->find("var token = " + *c.tokenLiteral + ";"), std::string::npos);
            EXPECT_NE(script->find("var trustedRoot = \"/r/\";"), std::string::npos);
        }
    }
    // A root that holds the markers of later values is written as it is.
    const auto odd = NuvloWebViewConfigurationFactory::backendAuthorizationScriptSource(valid, 80, "/a@token@\"b");
    EXPECT_NE(odd->find(R"(var trustedRoot = "/a@token@\"b/";)"), std::string::npos);
}

TEST_F(CredentialBridgeTest, OnlyTheTrustedMainFrameGetsTheTokenAndOnlyForATrustedPort)
{
    const std::string token(64, 'd');
    writeCredentials(token);
    auto webView = webViewFor(options());
    const auto answer = ask(*webView, "file://" + kRoot + "/Pages/index.html");
    ASSERT_TRUE(answer.value);
    EXPECT_EQ(*answer.value, (json::object{{"token", token}, {"port", "8765"}}));

    struct Case {
        std::string frameURL;
        bool isMainFrame;
        std::string what;
    };
    const std::vector<Case> untrusted{
        {"file://" + kRoot + "/Pages/index.html", false, "a subframe of a trusted page"},
        {"file://" + kRoot + "/../Secrets/index.html", true, "a path out with \"..\""},
        {"file://" + kRoot + "/Pages/%2e%2e/%2E%2E/../x.html", true, "encoded dot segments"},
        {"file://" + kRoot + "/Pages/a%2F..%2F..%2F..%2Fx.html", true, "an encoded slash"},
        {"file://localhost" + kRoot + "/Pages/../index.html", true, "a \"..\" that stays inside"},
        {"file://" + kRoot + "/./index.html", true, "a \".\" segment"},
        {"file://" + kRoot + "/Pages/%2E%2e/index.html", true, "an encoded \"..\" that stays inside"},
        {"file://" + kRoot + "Evil/index.html", true, "a sibling folder sharing the prefix"},
        {"file://evil.example" + kRoot + "/index.html", true, "a file URL with a host"},
        {"http://localhost" + kRoot + "/index.html", true, "an http page"},
        {"", true, "a frame without a URL"},
    };
    for (const auto& c : untrusted)
        EXPECT_EQ(ask(*webView, c.frameURL, c.isMainFrame).error, "untrusted_frame") << c.what;
    EXPECT_TRUE(ask(*webView, "file://localhost" + kRoot + "/Pages/index.html").value);

    auto untrustedPort = webViewFor(options(false));
    EXPECT_EQ(ask(*untrustedPort, "file://" + kRoot + "/index.html").error, "credentials_unavailable");
    EXPECT_NE(untrustedPort->configuration().userContentController->userScripts().back().source.find("var token = null;"),
              std::string::npos);
}

TEST_F(CredentialBridgeTest, CredentialsThatAreMissingOrMalformedAreUnavailable)
{
    auto webView = webViewFor(options());
    const std::string page = "file://" + kRoot + "/index.html";
    EXPECT_EQ(ask(*webView, page).error, "credentials_unavailable");
    writeCredentials(std::string(63, 'e') + "E");
    EXPECT_EQ(ask(*webView, page).error, "credentials_unavailable");
    writeCredentials(std::string(64, 'e'));
    EXPECT_TRUE(ask(*webView, page).value);
    // A file others may read is not trusted.
    ::chmod(BackendCredentialStore::credentialsFile(env.home()).c_str(), 0644);
    EXPECT_EQ(ask(*webView, page).error, "credentials_unavailable");
}

} // namespace
} // namespace nuvlo::testing
