#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/Auth/CredentialVault.h"
#include "Services/Connections/ConnectionTokenEntryCoordinator.h"
#include "Support/EventSocketTest.h"
#include "Services/EventSocket/WebSocketService_ConnectionSecret.h"

namespace nuvlo::testing {
namespace {

constexpr auto vaultKey = CredentialVault::defaultVaultKey;

// The socket against the stand-in, with an empty keychain and no pending token entries. Every
// test ends by checking that no token or key it used reached a log or standard output.
class WebSocketServiceSecrets : public EventSocketTest {
protected:
    WebSocketServiceSecrets()
    {
        CredentialVault::shared().cached.reset();
        ConnectionTokenEntryCoordinator::shared().entries.clear();
        connect();
    }

    ~WebSocketServiceSecrets() override
    {
        for (const auto& secret : secrets) {
            for (const auto& entry : allLog())
                EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
            for (const auto& entry : platform->systemLog->entries())
                EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
            for (const auto& line : printedLines())
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            for (const auto& line : logLines())
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        CredentialVault::shared().cached.reset();
        ConnectionTokenEntryCoordinator::shared().entries.clear();
    }

    // Receives the message and returns what the service sent back for it, in order.
    std::vector<boost::json::object> repliesTo(const boost::json::object& message)
    {
        const auto before = framesReceived().size();
        receive(message);
        flushOutgoing();
        std::vector<boost::json::object> replies;
        const auto frames = framesReceived();
        for (auto i = before; i < frames.size(); ++i)
            replies.push_back(json::parse(frames[i]).as_object());
        return replies;
    }

    boost::json::object onlyReplyTo(const boost::json::object& message)
    {
        auto replies = repliesTo(message);
        EXPECT_EQ(replies.size(), 1U) << json::write(message);
        return replies.empty() ? boost::json::object() : replies.front();
    }

    std::optional<boost::json::value> storedVault() const
    {
        const auto text = platform->keychain->storedValue(std::string(vaultKey));
        return text ? std::optional(json::parse(*text)) : std::nullopt;
    }

    // Values that must never appear anywhere but in the replies.
    std::vector<std::string> secrets;
};

// Tool tokens.

using WebSocketServiceToolTokens = WebSocketServiceSecrets;

boost::json::object tokenRequest(std::string correlation, std::optional<bool> includeRefresh)
{
    boost::json::object message{{"type", "mcp_token_request"}, {"connection_id", "c1"}, {"correlation_id", correlation}};
    if (includeRefresh)
        message["include_refresh_token"] = *includeRefresh;
    return message;
}

boost::json::object tokenStore(std::string access, std::optional<std::string> refresh)
{
    boost::json::object message{{"type", "mcp_token_store"}, {"connection_id", "c1"}, {"access_token", access}};
    if (refresh)
        message["refresh_token"] = *refresh;
    return message;
}

TEST_F(WebSocketServiceToolTokens, AnUncachedConnectionIsAnnouncedAsWaitingThenAnsweredWithNullTokens)
{
    EXPECT_EQ(repliesTo(tokenRequest("k1", true)),
              (std::vector<boost::json::object>{
                  json::parse(R"({"type":"mcp_token_user_action_waiting","correlation_id":"k1","connection_id":"c1",
                                  "message":"Keychain access required"})").as_object(),
                  json::parse(R"({"type":"mcp_token_response","correlation_id":"k1","connection_id":"c1",
                                  "access_token":null,"refresh_token":null})").as_object()}));
    // Looking found nothing and wrote nothing.
    EXPECT_FALSE(storedVault());
}

TEST_F(WebSocketServiceToolTokens, StoredTokensAreAnsweredFromMemoryAndTheRefreshTokenOnlyWhenAsked)
{
    secrets = {"access-one", "refresh-one"};
    EXPECT_TRUE(repliesTo(tokenStore("access-one", "refresh-one")).empty());
    EXPECT_EQ(storedVault(), json::parse(R"({"version":2,"connections":{"c1":{"access":"access-one","refresh":"refresh-one"}},
                                            "providerKeys":{}})"));

    EXPECT_EQ(repliesTo(tokenRequest("k2", true)),
              (std::vector<boost::json::object>{json::parse(R"({"type":"mcp_token_response","correlation_id":"k2",
                  "connection_id":"c1","access_token":"access-one","refresh_token":"refresh-one"})").as_object()}));
    for (const auto& withoutFlag : {tokenRequest("k3", std::nullopt), tokenRequest("k4", false)}) {
        const auto reply = onlyReplyTo(withoutFlag);
        EXPECT_EQ(reply.at("access_token"), "access-one");
        EXPECT_FALSE(reply.contains("refresh_token"));
    }
}

TEST_F(WebSocketServiceToolTokens, AStoreWithoutARefreshTokenRemovesTheStoredOne)
{
    secrets = {"access-one", "refresh-one", "access-two"};
    repliesTo(tokenStore("access-one", "refresh-one"));
    repliesTo(tokenStore("access-two", std::nullopt));
    EXPECT_EQ(storedVault()->at("connections"), json::parse(R"({"c1":{"access":"access-two"}})"));
    const auto reply = onlyReplyTo(tokenRequest("k5", true));
    EXPECT_EQ(reply.at("access_token"), "access-two");
    EXPECT_TRUE(reply.at("refresh_token").is_null());
}

TEST_F(WebSocketServiceToolTokens, TokensOfTheOlderSeparateItemsMoveIntoTheVault)
{
    secrets = {"old-access"};
    platform->keychain->write("com.nuvlo.mcpToken.c1", "old-access");
    const auto replies = repliesTo(tokenRequest("k6", true));
    ASSERT_EQ(replies.size(), 2U);
    EXPECT_EQ(replies[1].at("access_token"), "old-access");
    EXPECT_TRUE(replies[1].at("refresh_token").is_null());
    EXPECT_EQ(storedVault()->at("connections"), json::parse(R"({"c1":{"access":"old-access"}})"));
    EXPECT_FALSE(platform->keychain->exists("com.nuvlo.mcpToken.c1"));
}

TEST_F(WebSocketServiceToolTokens, AnUnreadableVaultAnswersAndKeepsTokensInTheOlderItems)
{
    secrets = {"kept-access", "new-access"};
    platform->keychain->write(std::string(vaultKey), R"({"connections":{"c1":{"access":"kept-access"}}})");
    platform->keychain->injectStatus(platform::headless::KeychainOperation::copyData, platform::KeychainStore::login,
                                     std::string(vaultKey), platform::headless::HeadlessKeychain::readRefusedStatus);
    const auto replies = repliesTo(tokenRequest("k7", false));
    ASSERT_EQ(replies.size(), 2U);
    EXPECT_TRUE(replies[1].at("access_token").is_null());

    EXPECT_TRUE(repliesTo(tokenStore("new-access", std::nullopt)).empty());
    EXPECT_EQ(platform->keychain->storedValue("com.nuvlo.mcpToken.c1"), "new-access");
    const auto answered = repliesTo(tokenRequest("k8", false));
    ASSERT_EQ(answered.size(), 2U) << "reading still needs the keychain";
    EXPECT_EQ(answered[1].at("access_token"), "new-access");
    platform->keychain->clearInjectedStatuses();
    EXPECT_EQ(storedVault()->at("connections"), json::parse(R"({"c1":{"access":"kept-access"}})"));
}

TEST_F(WebSocketServiceToolTokens, AFailedStoreIsOnlyLogged)
{
    secrets = {"new-access"};
    platform->keychain->setWriteFails(true);
    EXPECT_TRUE(repliesTo(tokenStore("new-access", std::nullopt)).empty());
    const auto log = socketLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const DevLogEntry& entry) {
        return entry.level == DevLogLevel::error
               && entry.text == "[ERROR] 🔌 Failed to store MCP token for c1: Failed to save the connection token to the "
                                "Keychain (status -25293).";
    }));
    EXPECT_FALSE(storedVault());
}

TEST_F(WebSocketServiceToolTokens, ADeleteForgetsTheConnectionAndMessagesWithoutTheirKeysAreDropped)
{
    secrets = {"access-one"};
    repliesTo(tokenStore("access-one", std::nullopt));
    EXPECT_TRUE(repliesTo(json::parse(R"({"type":"mcp_token_delete","connection_id":"c1"})").as_object()).empty());
    EXPECT_EQ(storedVault()->at("connections"), boost::json::object());

    for (const auto* dropped : {R"({"type":"mcp_token_request","connection_id":"c1"})",
                                R"({"type":"mcp_token_request","correlation_id":"k8","connection_id":7})",
                                R"({"type":"mcp_token_store","connection_id":"c1"})",
                                R"({"type":"mcp_token_delete"})"})
        EXPECT_TRUE(repliesTo(json::parse(dropped).as_object()).empty()) << dropped;
    EXPECT_EQ(storedVault()->at("connections"), boost::json::object());
}

TEST_F(WebSocketServiceToolTokens, OnlyHttpsAddressesWithAHostAndNoUserInformationAreOpened)
{
    const std::string prefix = "HTTPS://example.com/";
    const std::string longest = prefix + std::string(4096 - prefix.size(), 'a');
    const std::vector<std::pair<boost::json::value, bool>> cases{
        {boost::json::value(longest), true},
        {boost::json::value("https://example.com/path?q=1#top"), true},
        {boost::json::value(longest + "a"), false},
        {boost::json::value("http://example.com/"), false},
        {boost::json::value("file:///etc/passwd"), false},
        {boost::json::value("mailto:someone@example.com"), false},
        {boost::json::value("https://user:secret@example.com/"), false},
        {boost::json::value("https://user@example.com/"), false},
        {boost::json::value("https:///path"), false},
        {boost::json::value("https://example.com/a b"), false},
        {boost::json::value("https://example.com/a\tb"), false},
        {boost::json::value("https://example.com/a\nb"), false},
        {boost::json::value("https://example.com/\xc2\xa0"), false},
        {boost::json::value("not a url"), false},
        {boost::json::value(42), false},
    };
    std::vector<std::string> accepted;
    for (const auto& [url, opens] : cases) {
        repliesTo(boost::json::object{{"type", "open_external_url"}, {"url", url}});
        if (opens)
            accepted.emplace_back(url.as_string());
    }
    repliesTo(json::parse(R"({"type":"open_external_url"})").as_object());
    EXPECT_EQ(platform->workspace->openedURLs(), accepted);
}

// Provider keys.

using WebSocketServiceProviderKeys = WebSocketServiceSecrets;

boost::json::object keysRequest(const std::string& correlation)
{
    return {{"type", "provider_keys_request"}, {"correlation_id", correlation}};
}

boost::json::object keyStore(const std::string& correlation, boost::json::value name, boost::json::value value)
{
    return {{"type", "provider_key_store"}, {"correlation_id", correlation}, {"name", name}, {"value", value}};
}

boost::json::object keyDelete(const std::string& correlation, boost::json::value name)
{
    return {{"type", "provider_key_delete"}, {"correlation_id", correlation}, {"name", name}};
}

TEST_F(WebSocketServiceProviderKeys, TheLatestSixteenSnapshotIdsAreRememberedAndNotAnsweredAgain)
{
    for (int i = 1; i <= 17; ++i) {
        const auto reply = onlyReplyTo(keysRequest("snapshot-" + std::to_string(i)));
        EXPECT_EQ(reply, json::parse(R"({"type":"provider_keys_snapshot","correlation_id":"snapshot-)" + std::to_string(i)
                                     + R"(","status":"ok","keys":{}})"));
    }
    EXPECT_EQ(repliesTo(keysRequest("snapshot-1")).size(), 1U);
    EXPECT_TRUE(repliesTo(keysRequest("snapshot-17")).empty());
    // A vault that does not exist yet was not created by reading it.
    EXPECT_FALSE(storedVault());
}

// A second service in the same process, on a socket of its own, answers an id only the first one
// has answered; the first one still ignores it.
TEST_F(WebSocketServiceProviderKeys, EachServiceRemembersOnlyTheSnapshotIdsItAnswered)
{
    onlyReplyTo(keysRequest("two-services-1"));
    const auto other = std::make_shared<WebSocketService>(client());
    other->connect();
    waitFor([&] { return other->isConnected.get() && backend->sockets().size() == 2; });
    const auto answersOn = [&](std::size_t socket) {
        std::vector<std::string> answers;
        const auto sockets = backend->sockets();
        for (const auto& frame : sockets.at(socket).frames)
            if (frame.data.find(R"("correlation_id":"two-services-1")") != std::string::npos)
                answers.push_back(frame.data);
        return answers;
    };

    receive(keysRequest("two-services-1"));
    waitFor([&] { return !answersOn(1).empty(); });
    const auto answers = answersOn(1);
    ASSERT_EQ(answers.size(), 1U) << "the other service never answered";
    EXPECT_EQ(json::parse(answers.front()),
              json::parse(R"({"type":"provider_keys_snapshot","correlation_id":"two-services-1","status":"ok","keys":{}})"));
    service().sendMessage("first-flushed");
    waitFor([&] {
        const auto frames = backend->sockets().front().frames;
        return std::any_of(frames.begin(), frames.end(), [](const RecordedFrame& frame) { return frame.data == "first-flushed"; });
    });
    EXPECT_EQ(answersOn(0).size(), 1U);
}

TEST_F(WebSocketServiceProviderKeys, StoredKeysAreInTheSnapshotAndDeletedOnesLeaveIt)
{
    secrets = {"sk-alpha-secret", "sk-beta-secret"};
    EXPECT_EQ(onlyReplyTo(keyStore("s1", "alpha", "sk-alpha-secret")),
              json::parse(R"({"type":"provider_key_result","correlation_id":"s1","ok":true})"));
    onlyReplyTo(keyStore("s2", "beta", "sk-beta-secret"));
    EXPECT_EQ(onlyReplyTo(keysRequest("keys-after-store")).at("keys"),
              json::parse(R"({"alpha":"sk-alpha-secret","beta":"sk-beta-secret"})"));
    EXPECT_EQ(onlyReplyTo(keyDelete("d1", "alpha")),
              json::parse(R"({"type":"provider_key_result","correlation_id":"d1","ok":true})"));
    EXPECT_EQ(onlyReplyTo(keyDelete("d2", "never-stored")).at("ok"), true);
    EXPECT_EQ(storedVault(), json::parse(R"({"version":2,"connections":{},"providerKeys":{"beta":"sk-beta-secret"}})"));
    const auto log = socketLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const DevLogEntry& entry) { return entry.text == "[INFO] 🔑 Stored provider key alpha"; }));
}

TEST_F(WebSocketServiceProviderKeys, BadRequestsAreRefusedAndLeaveTheVaultUnchanged)
{
    secrets = {"sk-kept-secret"};
    onlyReplyTo(keyStore("s1", "kept", "sk-kept-secret"));
    const auto before = storedVault();
    const std::vector<boost::json::object> refused{
        keyStore("b1", "openai", ""),        keyStore("b2", "", "sk-x"),         keyStore("b3", 7, "sk-x"),
        keyStore("b4", "openai", nullptr),   keyDelete("b5", ""),                keyDelete("b6", boost::json::array()),
    };
    for (const auto& message : refused) {
        const auto reply = onlyReplyTo(message);
        EXPECT_EQ(reply.at("ok"), false) << json::write(message);
        EXPECT_EQ(reply.at("error"), "bad_request") << json::write(message);
    }
    EXPECT_EQ(storedVault(), before);

    for (const auto* unanswered : {R"({"type":"provider_keys_request"})", R"({"type":"provider_key_store","name":"a","value":"b"})",
                                   R"({"type":"provider_key_delete","correlation_id":5,"name":"a"})"})
        EXPECT_TRUE(repliesTo(json::parse(unanswered).as_object()).empty()) << unanswered;
    const auto log = socketLog();
    for (const auto* line : {"[ERROR] 🔑 provider_keys_request missing correlation_id",
                             "[ERROR] 🔑 provider_key_store missing correlation_id",
                             "[ERROR] 🔑 provider_key_delete missing correlation_id"})
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const DevLogEntry& entry) { return entry.text == line; }))
            << line;
}

TEST_F(WebSocketServiceProviderKeys, AnUndecodableVaultIsReportedUnavailableAndNeverOverwritten)
{
    const std::string undecodable = R"({"account":{"accessToken":"only-half"}})";
    secrets = {"only-half"};
    platform->keychain->write(std::string(vaultKey), undecodable);
    EXPECT_EQ(onlyReplyTo(keysRequest("unavailable-1")),
              json::parse(R"({"type":"provider_keys_snapshot","correlation_id":"unavailable-1","status":"unavailable","keys":{}})"));
    EXPECT_TRUE(repliesTo(keysRequest("unavailable-1")).empty());
    EXPECT_EQ(onlyReplyTo(keyStore("u1", "openai", "sk-u")).at("error"), "vault_unreadable");
    EXPECT_EQ(onlyReplyTo(keyDelete("u2", "openai")).at("error"), "vault_unreadable");
    EXPECT_EQ(platform->keychain->storedValue(std::string(vaultKey)), undecodable);
}

TEST_F(WebSocketServiceProviderKeys, AFailedWriteKeepsTheStoredKeysInTheKeychainAndInMemory)
{
    secrets = {"sk-kept-secret", "sk-lost-secret"};
    onlyReplyTo(keyStore("s1", "kept", "sk-kept-secret"));
    const auto before = storedVault();
    platform->keychain->setWriteFails(true);
    for (const auto& change : {keyStore("w1", "lost", "sk-lost-secret"), keyDelete("w2", "kept")}) {
        const auto reply = onlyReplyTo(change);
        EXPECT_EQ(reply.at("ok"), false);
        EXPECT_EQ(reply.at("error"), "write_failed");
    }
    EXPECT_EQ(storedVault(), before);
    EXPECT_EQ(onlyReplyTo(keysRequest("after-failed-write")).at("keys"), json::parse(R"({"kept":"sk-kept-secret"})"));
}

TEST(CredentialVault, TheDocumentReadsLeniently_IsRewrittenAsVersionTwo_AndAnAbsentItemIsNotCreated)
{
    std::map<std::string, std::string> items;
    CredentialVault vault(
        "vault", [&](const std::string& key) { return items.contains(key) ? std::optional(items[key]) : std::nullopt; },
        [&](const std::string& key, const std::string& value) { items[key] = value; },
        [&](const std::string& key) { return items.contains(key); });
    const auto empty = vault.load();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->version, 2);
    EXPECT_TRUE(items.empty());

    vault.cached.reset();
    items["vault"] = R"({"version":9,"extra":true,"connections":{"c":{"access":"a","later":1}}})";
    auto contents = vault.load();
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->version, 9);
    contents->providerKeys["p"] = "k";
    vault.save(*contents);
    EXPECT_EQ(json::parse(items["vault"]),
              json::parse(R"({"version":2,"connections":{"c":{"access":"a"}},"providerKeys":{"p":"k"}})"));

    vault.cached.reset();
    items["vault"] = R"({"connections":{"c":{"access":1}}})";
    EXPECT_FALSE(vault.load());
}

// Connection secrets.

using WebSocketServiceConnectionSecret = WebSocketServiceSecrets;

boost::json::object secretRequest(boost::json::value id, boost::json::value serverUrl)
{
    return {{"type", "connection_secret_request"}, {"request_id", id}, {"server_url", serverUrl}};
}

TEST_F(WebSocketServiceConnectionSecret, AMalformedRequestWithAUsableIdIsAnsweredAsFailed)
{
    const std::vector<boost::json::value> malformed{"http://tools.example.com/mcp", "https:///mcp",
                                                    "https://user:pw@tools.example.com", "https://user@tools.example.com",
                                                    "tools.example.com", 12};
    for (const auto& serverUrl : malformed)
        EXPECT_EQ(onlyReplyTo(secretRequest("r1", serverUrl)),
                  json::parse(R"({"type":"connection_secret_result","request_id":"r1","status":"failed",
                                  "message":"The Nuvlo app rejected the connection request as malformed."})"))
            << json::write(serverUrl);
    EXPECT_TRUE(ConnectionTokenEntryCoordinator::shared().entries.empty());
}

TEST_F(WebSocketServiceConnectionSecret, AMalformedRequestWithoutAUsableIdIsOnlyLogged)
{
    for (const auto& id : {boost::json::value(7), boost::json::value(""), boost::json::value(nullptr)})
        EXPECT_TRUE(repliesTo(secretRequest(id, "http://tools.example.com")).empty()) << json::write(id);
    const auto log = socketLog();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const DevLogEntry& entry) {
                                return entry.text == "[ERROR] 🔐 Ignored a malformed connection_secret_request";
                            }),
              3);
}

TEST_F(WebSocketServiceConnectionSecret, AValidRequestIsRememberedOnceAndACancelRemovesItSilently)
{
    auto request = secretRequest("r2", "HTTPS://Tools.Example.com/mcp");
    request["friendly_name"] = "  \n ";
    request["description"] = "  Issue tracker \t";
    request["existing_names"] = json::parse(R"([1, "Tracker", "", {"a":1}, "Other"])");
    request["already_connected_as"] = "";
    EXPECT_TRUE(repliesTo(request).empty());
    auto again = request;
    again["friendly_name"] = "Second";
    EXPECT_TRUE(repliesTo(again).empty());

    auto& entries = ConnectionTokenEntryCoordinator::shared().entries;
    ASSERT_EQ(entries.size(), 1U);
    const auto& entry = entries.at("r2");
    EXPECT_EQ(entry.request, (ConnectionSecretRequest{.requestId = "r2",
                                                      .serverUrl = "HTTPS://Tools.Example.com/mcp",
                                                      .friendlyName = "Tools.Example.com",
                                                      .description = "Issue tracker",
                                                      .existingNames = {"Tracker", "", "Other"},
                                                      .alreadyConnectedAs = std::nullopt}));
    EXPECT_FALSE(entry.isWorking);
    EXPECT_FALSE(entry.lastFailureMessage);

    // The connections side answers through the entry's send function, on the open socket.
    const auto before = framesReceived().size();
    entry.send(*WebSocketService_ConnectionSecret::resultMessage("r2", std::nullopt, std::nullopt));
    flushOutgoing();
    ASSERT_EQ(framesReceived().size(), before + 1);
    EXPECT_EQ(json::parse(framesReceived().back()),
              json::parse(R"({"type":"connection_secret_result","request_id":"r2","status":"canceled"})"));

    EXPECT_TRUE(repliesTo(json::parse(R"({"type":"connection_secret_cancel","request_id":"other"})").as_object()).empty());
    EXPECT_EQ(entries.size(), 1U);
    EXPECT_TRUE(repliesTo(json::parse(R"({"type":"connection_secret_cancel","request_id":"r2"})").as_object()).empty());
    EXPECT_TRUE(entries.empty());
}

TEST(ConnectionSecretResult, EachOutcomeHasItsStatusAndKeys)
{
    using Connector = ConnectionTokenConnector;
    const std::vector<std::tuple<std::optional<Connector::Outcome>, std::optional<std::string>, std::string>> cases{
        {Connector::Connected{"conn-1", 4, "Tracker", "Issues"}, "ignored",
         R"({"status":"connected","connection_id":"conn-1","tool_count":4,"friendly_name":"Tracker","description":"Issues"})"},
        {Connector::Connected{"conn-2", 0, "Bare", std::nullopt}, std::nullopt,
         R"({"status":"connected","connection_id":"conn-2","tool_count":0,"friendly_name":"Bare"})"},
        {Connector::Failed{"Token refused"}, "ignored", R"({"status":"failed","message":"Token refused"})"},
        {std::nullopt, "Last try failed", R"({"status":"failed","message":"Last try failed"})"},
        {std::nullopt, std::nullopt, R"({"status":"canceled"})"},
    };
    for (const auto& [outcome, lastFailure, expected] : cases) {
        auto object = json::parse(expected).as_object();
        object["type"] = "connection_secret_result";
        object["request_id"] = "r";
        EXPECT_EQ(json::parse(*WebSocketService_ConnectionSecret::resultMessage("r", outcome, lastFailure)), object)
            << expected;
    }
}

} // namespace
} // namespace nuvlo::testing
