// The connections pane's bridge: every request type of the table with its fields read by kind,
// the local-server requests through their parser, and everything else reported as malformed. Only
// the trusted page's main frame is heard.
#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/JSON/JSONWriter.h"
#include "Settings/Connections/ConnectionsRequestTable.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {
namespace {

// A well-formed value of each kind.
boost::json::value sampleOf(ConnectionsFieldKind kind)
{
    switch (kind) {
    case ConnectionsFieldKind::string: return "text";
    case ConnectionsFieldKind::optionalString: return "maybe";
    case ConnectionsFieldKind::integer: return 3;
    case ConnectionsFieldKind::boolean: return true;
    case ConnectionsFieldKind::stringList: return boost::json::array{"a", "b"};
    }
    return nullptr;
}

// A value of another kind than `kind` accepts.
boost::json::value mistypedFor(ConnectionsFieldKind kind)
{
    return kind == ConnectionsFieldKind::string || kind == ConnectionsFieldKind::stringList ? boost::json::value(5)
                                                                                              : boost::json::value("x");
}

boost::json::object wellFormedBody(const ConnectionsRequest& request)
{
    boost::json::object body{{"type", request.type}};
    for (const auto& field : request.fields)
        body[field.key] = sampleOf(field.kind);
    return body;
}

TEST(ConnectionsRequestTableTest, EveryRequestNeedsEachRequiredFieldOfItsKind)
{
    EXPECT_EQ(ConnectionsRequestTable::requests().size(), 28u);
    for (const auto& request : ConnectionsRequestTable::requests()) {
        const auto body = wellFormedBody(request);
        EXPECT_TRUE(ConnectionsRequestTable::read(request, body)) << request.type;
        EXPECT_EQ(request.fields.front().key, "requestId") << request.type;
        for (const auto& field : request.fields) {
            auto missing = body;
            missing.erase(field.key);
            auto mistyped = body;
            mistyped[field.key] = mistypedFor(field.kind);
            const bool optional = field.kind == ConnectionsFieldKind::optionalString;
            EXPECT_EQ(ConnectionsRequestTable::read(request, missing).has_value(), optional) << request.type << " " << field.key;
            EXPECT_EQ(ConnectionsRequestTable::read(request, mistyped).has_value(), optional) << request.type << " " << field.key;
        }
    }
}

TEST(ConnectionsRequestTableTest, EachKindHasItsOwnReader)
{
    using Kind = ConnectionsFieldKind;
    const boost::json::object body{{"fraction", 4.7}, {"negative", -2.5}, {"list", boost::json::array{"a", 1}},
                                   {"empty", boost::json::array{}}, {"none", nullptr}, {"zero", 0}};
    const auto read = [&](std::string_view key, Kind kind) { return ConnectionsRequestTable::readField(body, {key, kind}); };
    EXPECT_EQ(read("fraction", Kind::integer), ConnectionsFieldValue(std::int64_t(4)));
    EXPECT_EQ(read("negative", Kind::integer), ConnectionsFieldValue(std::int64_t(-2)));
    EXPECT_FALSE(read("list", Kind::stringList));
    EXPECT_EQ(read("empty", Kind::stringList), ConnectionsFieldValue(std::vector<std::string>{}));
    EXPECT_EQ(read("none", Kind::optionalString), ConnectionsFieldValue(std::optional<std::string>{}));
    EXPECT_EQ(read("zero", Kind::optionalString), ConnectionsFieldValue(std::optional<std::string>{}));
    EXPECT_FALSE(read("none", Kind::string));
    EXPECT_FALSE(read("zero", Kind::boolean));
}

class ConnectionsBridgeTest : public PlatformTest {
protected:
    ConnectionsBridgeTest()
    {
        webView = std::static_pointer_cast<platform::headless::HeadlessWebView>(
            platform.webViews->makeWebView(platform::WebViewConfiguration{}));
        bridge = SettingsPaneBridge::make<ReactConnectionsSettingsWebView>(webView);
        bridge->onReady = [this] { events.push_back("ready"); };
        bridge->onMalformedIntent = [this](const std::string& type) { events.push_back("malformed " + type); };
    }

    void post(boost::json::object body, bool mainFrame = true)
    {
        const auto page = FileURL::fromPath((*platform.mainBundle->resourcePath() / "SettingsWebAssets/index.html").string());
        webView->postScriptMessage(std::string(ReactConnectionsSettingsWebView::handler), std::move(body), page, mainFrame);
        env.runUntilIdle();
    }

    std::shared_ptr<platform::headless::HeadlessWebView> webView;
    std::shared_ptr<ReactConnectionsSettingsWebView> bridge;
    std::vector<std::string> events;
};

TEST_F(ConnectionsBridgeTest, TheReadyMessageNeedsProtocolVersionOne)
{
    post({{"type", "reactReady"}, {"protocolVersion", 2}});
    post({{"type", "reactReady"}, {"protocolVersion", "1"}});
    post({{"type", "reactReady"}});
    post({{"type", "reactReady"}, {"protocolVersion", 1}});
    EXPECT_EQ(events, (std::vector<std::string>{"malformed reactReady", "malformed reactReady", "malformed reactReady", "ready"}));
}

TEST_F(ConnectionsBridgeTest, RequestsReachTheirCallbacksWithTheirValuesInOrder)
{
    bridge->onRequestUpdateProviderProfile = [this](const std::string& requestId, const std::string& profileId,
                                                    std::int64_t revision, const std::string& name,
                                                    const std::vector<std::string>& argv, const std::vector<std::string>& allow,
                                                    const std::optional<std::string>& method,
                                                    const std::optional<std::string>& description,
                                                    const std::vector<std::string>& hints) {
        events.push_back(requestId + " " + profileId + " " + std::to_string(revision) + " " + name + " " + argv.at(0) + " " +
                         std::to_string(allow.size()) + " " + method.value_or("-") + " " + description.value_or("-") + " " +
                         std::to_string(hints.size()));
    };
    bridge->onRequestRegisterManualToken = [this](const std::string& requestId, const std::string& url, const std::string& name,
                                                  const std::optional<std::string>& description, const std::string&) {
        events.push_back(requestId + " " + url + " " + name + " " + description.value_or("absent"));
    };
    post({{"type", "requestUpdateProviderProfile"}, {"requestId", "r1"}, {"profileId", "p1"}, {"expectedRevision", 4.7},
          {"displayName", "Coder"}, {"launchArgv", boost::json::array{"coder"}}, {"environmentAllowlist", boost::json::array{}},
          {"authenticationMethodId", 7}, {"routingHints", boost::json::array{"x"}}});
    post({{"type", "requestRegisterManualToken"}, {"requestId", "r2"}, {"serverUrl", "https://x.test"}, {"friendlyName", "X"},
          {"description", nullptr}, {"bearerToken", "t"}});
    post({{"type", "requestCreateProviderProfile"}, {"requestId", "r3"}, {"displayName", "C"}, {"launchArgv", boost::json::array{1}},
          {"environmentAllowlist", boost::json::array{}}, {"routingHints", boost::json::array{}}});
    EXPECT_EQ(events, (std::vector<std::string>{"r1 p1 4 Coder coder 0 - - 1", "r2 https://x.test X absent",
                                                "malformed requestCreateProviderProfile"}));
}

TEST_F(ConnectionsBridgeTest, LocalServerRequestsGoThroughTheirParser)
{
    std::vector<LocalServerIntent> intents;
    bridge->onLocalServerIntent = [&](const LocalServerIntent& intent) { intents.push_back(intent); };
    post({{"type", "requestSetCompanionStartWithNuvlo"}, {"requestId", "r1"}, {"connectionId", "c1"}, {"startWithNuvlo", 0}});
    post({{"type", "requestRegisterLocalServer"}, {"requestId", "r2"},
          {"registration", {{"friendlyName", "F"}, {"command", "c"}, {"args", boost::json::array{}}, {"env", {{"A", 1}}},
                            {"secretEnv", boost::json::array{}}}},
          {"secretValues", boost::json::object{}}});
    post({{"type", "requestStartCompanion"}, {"requestId", 9}, {"connectionId", "c1"}});
    post({{"type", "requestSomethingElse"}, {"requestId", "r4"}});
    EXPECT_EQ(intents, (std::vector<LocalServerIntent>{{LocalServerIntent::SetStartWithNuvlo{"r1", "c1", false}}}));
    EXPECT_EQ(events, (std::vector<std::string>{"malformed requestRegisterLocalServer", "malformed requestStartCompanion",
                                                "malformed requestSomethingElse"}));
}

TEST_F(ConnectionsBridgeTest, AnUnsetCallbackIsASilentNoOpAndASubFrameIsNotHeard)
{
    int deletes = 0;
    post({{"type", "requestDeleteConnection"}, {"requestId", "r1"}, {"connectionId", "c1"}});
    bridge->onRequestDeleteConnection = [&](const std::string&, const std::string&) { ++deletes; };
    post({{"type", "requestDeleteConnection"}, {"requestId", "r1"}, {"connectionId", "c1"}}, false);
    post({{"type", "reactReady"}, {"protocolVersion", 1}}, false);
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(events.empty());
    post({{"type", "requestDeleteConnection"}, {"requestId", "r1"}, {"connectionId", "c1"}});
    EXPECT_EQ(deletes, 1);
}

} // namespace
} // namespace nuvlo::testing
