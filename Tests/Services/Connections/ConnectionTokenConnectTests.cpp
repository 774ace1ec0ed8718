// Connecting a tool server with a pasted token: the registration, vault and verification steps
// against the stand-in backend with their rollback and masked failure texts, and the pending
// requests that the page's submits and cancels settle with the backend.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "Platform/Headless/HeadlessKeychain.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/Auth/CredentialVault.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Services/APIClient/Connections/ConnectionAnswers.h"
#include "Services/Connections/ConnectionTokenConnector.h"
#include "Services/Connections/ConnectionTokenEntryCoordinator.h"
#include "Support/BackendClientTest.h"
#include "Support/UnicodeText.h"

namespace nuvlo::testing {
namespace {

constexpr const char* kToken = "sk-live-0123456789abcdefghijklmnopqrstuv";

class ConnectionTokenConnectTests : public BackendClientTest {
protected:
    ConnectionTokenConnector connector() { return {ConnectionTokenConnector::Operations::over(client(), tokens)}; }

    ConnectionTokenConnector::Outcome connect(const std::string& token, ConnectionTokenConnector with)
    {
        return run(with.connect("https://tools.example/mcp", "Files", std::string("Shared files"), token)).value();
    }

    std::optional<std::string> vaultedToken(const std::string& connectionId)
    {
        const auto entry = tokens.entry(connectionId);
        return entry ? entry->access : std::nullopt;
    }

    std::shared_ptr<platform::headless::HeadlessKeychain> keychain = std::make_shared<platform::headless::HeadlessKeychain>();
    CredentialVault vault{
        "test.vault", [k = keychain](const std::string& key) { return k->read(key); },
        [k = keychain](const std::string& key, const std::string& value) { k->write(key, value); },
        [k = keychain](const std::string& key) { return k->exists(key); }};
    MCPTokenStore tokens{vault, [](const std::string&) { return std::nullopt; },
                         [](const std::string&, const std::string&) {}, [](const std::string&) {}};
};

TEST_F(ConnectionTokenConnectTests, TokensAreCleanedAndMaskedWithTheirPrefixes)
{
    const std::vector<std::pair<std::string, std::string>> cleaned = {
        {"  abc \n", "abc"},           {"Bearer abc", "abc"},     {"bEaReR \t  abc  ", "abc"},
        {"bearer", ""},                {" BEARER \n", ""},        {"Bearerabc", "Bearerabc"},
        {"bearer-token", "bearer-token"},
    };
    for (const auto& [pasted, expected] : cleaned)
        EXPECT_EQ(ConnectionTokenConnector::cleanedToken(pasted), expected) << pasted;

    const std::string token = kToken;
    EXPECT_EQ(ConnectionTokenConnector::masked("got " + token + " and " + token.substr(0, 24) + "|" + token.substr(0, 16) +
                                                   "|" + token.substr(0, 12) + "|" + token.substr(0, 8),
                                               token),
              "got [token] and [token]|[token]|[token]|[token]");
    EXPECT_EQ(ConnectionTokenConnector::masked("12345678 and 1234567", "12345678"), "[token] and 1234567")
        << "a token of exactly 8 characters is masked whole, its prefixes are not";
}

// Tokens of 30 characters (Unicode scalar values) of each script, each prefix of them echoed in a
// failure text: the whole token and its 24, 16, 12 and 8 character prefixes are masked, counted
// in characters, and what is left is whole characters, so the text stays well-formed.
TEST(ConnectionTokenMasks, CountCharactersAndNeverCutOne)
{
    struct Script {
        std::string name;
        std::vector<std::string> characters;  // the token repeats them to 30
    };
    const std::vector<Script> scripts = {
        {"ASCII", {"a", "B", "3", "x", "Q"}},
        {"Greek", {"\u03b1", "\u03b2", "\u03b3", "\u0394", "\u03a9"}},
        {"CJK", {"\u6f22", "\u5b57", "\u9375", "\u4ee4", "\u724c"}},
        {"emoji", {"\U0001F600", "\U0001F511", "\U0001F680", "\U0001F9E9", "\U0001F308"}},
        {"combining marks", {"e", "\u0301", "o", "\u0308", "\u0327"}},
    };
    constexpr std::size_t length = 30;
    for (const auto& script : scripts) {
        std::vector<std::string> token;
        for (std::size_t i = 0; i < length; ++i)
            token.push_back(script.characters[(i * 3 + i / 5) % script.characters.size()]);
        const auto prefix = [&token](std::size_t count) {
            std::string text;
            for (std::size_t i = 0; i < count; ++i)
                text += token[i];
            return text;
        };
        const auto whole = prefix(length);
        for (std::size_t count = 1; count <= length; ++count) {
            // The longest masked run the echo holds, and the characters after it.
            std::size_t masked = count == length ? length : 0;
            for (const std::size_t run : {24u, 16u, 12u, 8u})
                if (masked == 0 && count >= run)
                    masked = run;
            std::string rest;
            for (std::size_t i = masked; i < count; ++i)
                rest += token[i];
            const auto expected = "echo <" + (masked ? std::string("[token]") : std::string()) + rest + ">";
            const auto shown = ConnectionTokenConnector::masked("echo <" + prefix(count) + ">", whole);
            EXPECT_EQ(shown, expected) << script.name << ", a prefix of " << count;
            EXPECT_EQ(toUTF8(toUTF16(shown)), shown) << script.name << ", a prefix of " << count << ": well-formed";
        }
    }
}

TEST_F(ConnectionTokenConnectTests, ATokenThatWouldBreakItsHeaderLineIsNoTokenAndNothingIsSent)
{
    const std::vector<std::string> tokens = {"tok\r\nX-Injected: yes", std::string("tok\0en", 6), "Bearer tok\x7f", "t\x01ok"};
    for (const auto& token : tokens)
        EXPECT_EQ(connect(token, connector()), ConnectionTokenConnector::Outcome(ConnectionTokenConnector::Failed{"Enter the token first."}))
            << token;
    EXPECT_TRUE(requestsTo("/settings/connections/manual_token").empty());
}

TEST_F(ConnectionTokenConnectTests, RefusedToolsRemoveTheConnectionBeforeItsVaultEntry)
{
    backend->script("POST", "/settings/connections/manual_token", {ScriptedAnswer::json(200, connectionJSON("c1"))});
    backend->script("GET", "/settings/connections/c1/tools", {ScriptedAnswer::json(401, R"({"detail":"Unauthorized"})")});
    backend->script("DELETE", "/settings/connections/c1", {ScriptedAnswer::json(200, "{}")});
    auto steps = connector();
    std::vector<std::string> atVaultDelete;
    const auto deleteToken = steps.operations.deleteToken;
    steps.operations.deleteToken = [&](const std::string& id) {
        atVaultDelete.push_back(std::to_string(requestsTo("/settings/connections/c1").size()) + " DELETE, vault " +
                                vaultedToken(id).value_or("empty"));
        deleteToken(id);
    };

    const auto outcome = connect(std::string("Bearer ") + kToken, steps);
    ASSERT_TRUE(std::holds_alternative<ConnectionTokenConnector::Failed>(outcome));
    EXPECT_EQ(std::get<ConnectionTokenConnector::Failed>(outcome).message,
              "Files did not accept the token: The Nuvlo backend returned an error (HTTP 401).");
    EXPECT_EQ(atVaultDelete, std::vector<std::string>{std::string("1 DELETE, vault ") + kToken})
        << "the vault held the cleaned token until the connection was gone";
    EXPECT_FALSE(vaultedToken("c1"));

    const auto registered = requestsTo("/settings/connections/manual_token");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(boost::json::parse(registered[0].body),
              boost::json::parse(R"({"server_url":"https://tools.example/mcp","friendly_name":"Files","description":"Shared files"})"))
        << "the token never goes to the backend";
    for (const auto& request : backend->requests())
        EXPECT_EQ(request.raw.find("0123456789"), std::string::npos) << request.target;
}

TEST_F(ConnectionTokenConnectTests, EachStepsFailureIsWordedAndUndoneAsFarAsNeeded)
{
    EXPECT_EQ(connect(" bearer ", connector()), ConnectionTokenConnector::Outcome(ConnectionTokenConnector::Failed{"Enter the token first."}));
    EXPECT_TRUE(requestsTo("/settings/connections/manual_token").empty());

    backend->script("POST", "/settings/connections/manual_token",
                    {ScriptedAnswer::json(400, std::string(R"({"detail":"Refused )") + kToken + R"x( (starts sk-live-01234567)"})x"),
                     ScriptedAnswer::json(200, connectionJSON("c2")),
                     ScriptedAnswer::json(200, connectionJSON("c3"))});
    const auto refused = connect(kToken, connector());
    ASSERT_TRUE(std::holds_alternative<ConnectionTokenConnector::Failed>(refused));
    EXPECT_EQ(std::get<ConnectionTokenConnector::Failed>(refused).message, "Could not add Files: Refused [token] (starts [token])")
        << "the backend's text, with the token and its prefixes masked";
    EXPECT_TRUE(backend->requests().back().method == "POST") << "nothing to undo";

    backend->script("DELETE", "/settings/connections/c2", {ScriptedAnswer::json(500, "{}")});
    keychain->setWriteFails(true);
    const auto unsaved = connect(kToken, connector());
    keychain->setWriteFails(false);
    ASSERT_TRUE(std::holds_alternative<ConnectionTokenConnector::Failed>(unsaved));
    EXPECT_EQ(std::get<ConnectionTokenConnector::Failed>(unsaved).message.rfind("Could not save the token to your Keychain: ", 0), 0u);
    EXPECT_EQ(requestsTo("/settings/connections/c2").size(), 1u) << "removed, its own failure ignored";
    EXPECT_TRUE(requestsTo("/settings/connections/c2/tools").empty());

    backend->script("GET", "/settings/connections/c3/tools",
                    {ScriptedAnswer::json(200, connectionJSON("c3", R"([{"name":"read","is_read_only_hint":true,"policy":"allow"},)"
                                                                         R"({"name":"write","is_read_only_hint":false,"policy":"ask"}])"))});
    EXPECT_EQ(connect(kToken, connector()), ConnectionTokenConnector::Outcome(ConnectionTokenConnector::Connected{
                                                "c3", 2, "Files", std::string("Shared files")}));
    EXPECT_EQ(vaultedToken("c3"), kToken);
}

// Operations that answer at once as scripted, recording the tokens they were given.
struct ScriptedTokenSteps {
    bool verifies = false;
    std::vector<std::string> storedTokens;

    ConnectionTokenConnector::Operations operations()
    {
        ConnectionTokenConnector::Operations steps;
        steps.registerConnection = [](std::string, std::string, std::optional<std::string>) -> boost::asio::awaitable<MCPConnection> {
            MCPConnection connection;
            connection.id = "c9";
            co_return connection;
        };
        steps.storeToken = [this](const std::string&, const std::string& token) { storedTokens.push_back(token); };
        steps.verify = [this](std::string id) -> boost::asio::awaitable<MCPConnection> {
            if (!verifies)
                throw std::runtime_error("refused " + storedTokens.back());
            MCPConnection connection;
            connection.id = id;
            connection.tools.resize(3);
            co_return connection;
        };
        steps.removeConnection = [](std::string) -> boost::asio::awaitable<void> { co_return; };
        steps.deleteToken = [](const std::string&) {};
        return steps;
    }
};

TEST_F(ConnectionTokenConnectTests, PendingRequestsEndOnceWithTheRightReply)
{
    ScriptedTokenSteps steps;
    ConnectionTokenEntryCoordinator coordinator(steps.operations());
    std::vector<std::string> firstReplies, secondReplies;
    std::vector<boost::json::object> notices;
    const auto request = [](const std::string& id) {
        return *ConnectionSecretRequest::parse(boost::json::parse(R"({"type":"connection_secret_request","request_id":")" + id +
                                                                  R"(","server_url":"https://tools.example/mcp","friendly_name":"Files"})")
                                                   .as_object());
    };
    coordinator.remember(request("q1"), [&](std::string reply) { firstReplies.push_back(std::move(reply)); });
    coordinator.remember(request("q1"), [&](std::string reply) { secondReplies.push_back(std::move(reply)); });
    const auto notify = [&](boost::json::object notice) { notices.push_back(std::move(notice)); };

    coordinator.submit("", "Files", std::nullopt, "t", notify);
    coordinator.submit("unknown", "Files", std::nullopt, "t", notify);
    ASSERT_EQ(notices.size(), 1u) << "an empty id is ignored";
    EXPECT_EQ(notices[0], boost::json::parse(R"({"requestId":"unknown","status":"failed","message":"This connection request is no longer waiting."})"));

    coordinator.submit("q1", "My files", std::string("  "), std::string(" Bearer ") + kToken, notify);
    env.runUntilIdle();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], boost::json::parse(R"({"requestId":"q1","status":"failed","message":"My files did not accept the token: refused [token]"})"));
    EXPECT_EQ(steps.storedTokens, std::vector<std::string>{kToken});
    EXPECT_TRUE(firstReplies.empty()) << "a failed attempt leaves the request open";

    steps.verifies = true;
    coordinator.submit("q1", "My files", std::string(" About "), kToken, notify);
    env.runUntilIdle();
    EXPECT_EQ(notices.back(), boost::json::parse(R"({"requestId":"q1","status":"connected"})"));
    ASSERT_EQ(firstReplies.size(), 1u);
    EXPECT_EQ(boost::json::parse(firstReplies[0]),
              boost::json::parse(R"({"type":"connection_secret_result","request_id":"q1","status":"connected","connection_id":"c9",)"
                                 R"("tool_count":3,"friendly_name":"My files","description":"About"})"));
    coordinator.cancel("q1");
    EXPECT_EQ(firstReplies.size(), 1u) << "answered exactly once";
    EXPECT_TRUE(secondReplies.empty()) << "the first request and its send function win";

    std::vector<std::string> replies;
    coordinator.remember(request("q2"), [&](std::string reply) { replies.push_back(std::move(reply)); });
    steps.verifies = false;
    coordinator.submit("q2", "Files", std::nullopt, kToken, notify);
    env.runUntilIdle();
    coordinator.cancel("q2");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(boost::json::parse(replies[0]),
              boost::json::parse(R"({"type":"connection_secret_result","request_id":"q2","status":"failed","message":"Files did not accept the token: refused [token]"})"))
        << "the last attempt's text, not canceled";

    coordinator.remember(request("q3"), [&](std::string reply) { replies.push_back(std::move(reply)); });
    const auto noticesBefore = notices.size();
    steps.verifies = true;
    coordinator.submit("q3", "Files", std::nullopt, kToken, notify);
    coordinator.cancel("q3");
    env.runUntilIdle();
    EXPECT_EQ(boost::json::parse(replies.back()),
              boost::json::parse(R"({"type":"connection_secret_result","request_id":"q3","status":"canceled"})"));
    EXPECT_EQ(replies.size(), 2u) << "an attempt that ends after a cancel answers nobody";
    EXPECT_EQ(notices.size(), noticesBefore);
}

// A request withdrawn during a token attempt and sent again under the same id (for the same server
// or another): the attempt answers nobody, whether it connects, fails or is cancelled meanwhile;
// the new request stays open, untried, and its own cancel says "canceled".
TEST_F(ConnectionTokenConnectTests, AnAttemptForAWithdrawnRequestNeverAnswersTheOneThatReusesItsId)
{
    enum class Ending { connects, fails, cancelled };
    const auto request = [](const std::string& server) {
        return *ConnectionSecretRequest::parse(boost::json::parse(
            R"({"type":"connection_secret_request","request_id":"r1","server_url":")" + server + R"(","friendly_name":"Files"})")
                                                   .as_object());
    };
    for (const auto& server : {std::string("https://tools.example/mcp"), std::string("https://other.example/mcp")}) {
        for (const auto ending : {Ending::connects, Ending::fails, Ending::cancelled}) {
            SCOPED_TRACE(server + " " + std::to_string(int(ending)));
            ScriptedTokenSteps steps;
            steps.verifies = ending != Ending::fails;
            // The connect waits until the test lets it go on.
            auto operations = steps.operations();
            auto released = std::make_shared<bool>(false);
            operations.registerConnection = [released](std::string, std::string, std::optional<std::string>) -> boost::asio::awaitable<MCPConnection> {
                while (!*released)
                    co_await runtime::sleepFor(std::chrono::milliseconds(10));
                MCPConnection connection;
                connection.id = "c9";
                co_return connection;
            };
            ConnectionTokenEntryCoordinator coordinator(operations);
            std::vector<std::string> firstReplies, secondReplies;
            std::vector<boost::json::object> notices;
            coordinator.remember(request("https://tools.example/mcp"), [&](std::string reply) { firstReplies.push_back(std::move(reply)); });
            coordinator.submit("r1", "Files", std::nullopt, kToken,
                               [&](boost::json::object notice) { notices.push_back(std::move(notice)); });
            env.runUntilIdle();
            if (ending == Ending::cancelled)
                coordinator.cancel("r1");
            else
                coordinator.entries.erase("r1");
            coordinator.remember(request(server), [&](std::string reply) { secondReplies.push_back(std::move(reply)); });
            *released = true;
            env.fastForwardBy(std::chrono::milliseconds(50));
            env.runUntilIdle();

            ASSERT_TRUE(coordinator.entries.contains("r1")) << "the new request stays open";
            EXPECT_FALSE(coordinator.entries.at("r1").isWorking);
            EXPECT_FALSE(coordinator.entries.at("r1").lastFailureMessage) << "never tried";
            EXPECT_EQ(coordinator.entries.at("r1").request.serverUrl, server);
            EXPECT_TRUE(secondReplies.empty());
            EXPECT_TRUE(notices.empty()) << "the attempt answers nobody";
            coordinator.cancel("r1");
            ASSERT_EQ(secondReplies.size(), 1u);
            EXPECT_EQ(boost::json::parse(secondReplies[0]),
                      boost::json::parse(R"({"type":"connection_secret_result","request_id":"r1","status":"canceled"})"));
        }
    }
}

} // namespace
} // namespace nuvlo::testing
