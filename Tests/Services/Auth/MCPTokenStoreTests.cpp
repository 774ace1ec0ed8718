// Connection tokens over the vault and the login keychain: the refresh flag, the move of older
// items, and an unreadable vault that keeps them in the older items instead.
#include "Services/Auth/CredentialStoreTest.h"
#include "Services/Auth/MCPTokenStore.h"

namespace nuvlo::testing {
namespace {

class MCPTokenStoreTest : public CredentialStoreTest {
protected:
    MCPTokenStoreTest() { secrets = {"acc-1", "ref-1", "acc-2", "ref-2"}; }

    std::optional<boost::json::value> storedConnections() const
    {
        const auto vault = storedJSON("com.nuvlo.mcpTokenVault");
        return vault ? std::optional(vault->at("connections")) : std::nullopt;
    }

    CredentialVault vault = freshVault();
    MCPTokenStore tokens{vault, &LoginKeychainItems::read, &LoginKeychainItems::write, &LoginKeychainItems::delete_};
};

TEST_F(MCPTokenStoreTest, WithoutARefreshTokenTheFlagKeepsOrDropsTheStoredOne)
{
    tokens.store("c1", "acc-1", "ref-1", true);
    tokens.store("c1", "acc-2", std::nullopt, false);
    EXPECT_EQ(storedConnections(), json::parse(R"({"c1":{"access":"acc-2","refresh":"ref-1"}})"));
    tokens.store("c1", "acc-2", std::nullopt, true);
    EXPECT_EQ(storedConnections(), json::parse(R"({"c1":{"access":"acc-2"}})"));
    EXPECT_TRUE(tokens.hasCachedRefreshToken("c1")) << "an entry without a refresh token still counts";
    EXPECT_FALSE(tokens.entry("unknown"));
}

TEST_F(MCPTokenStoreTest, OlderItemsAreMovedThenReplacedAndGone)
{
    keychain().write("com.nuvlo.mcpToken.c1", "acc-1");
    keychain().write("com.nuvlo.mcpRefreshToken.c1", "ref-1");
    tokens.store("c1", "acc-2", std::nullopt, false);
    EXPECT_EQ(storedConnections(), json::parse(R"({"c1":{"access":"acc-2","refresh":"ref-1"}})"));
    EXPECT_FALSE(keychain().exists("com.nuvlo.mcpToken.c1"));
    EXPECT_FALSE(keychain().exists("com.nuvlo.mcpRefreshToken.c1"));

    keychain().write("com.nuvlo.mcpRefreshToken.c2", "ref-2");
    const auto moved = tokens.entry("c2");
    EXPECT_FALSE(moved->access);
    EXPECT_EQ(moved->refresh, "ref-2");
    EXPECT_EQ(storedConnections()->at("c2"), json::parse(R"({"refresh":"ref-2"})"));
}

TEST_F(MCPTokenStoreTest, AnUnreadableVaultKeepsTheTokensInTheOlderItems)
{
    const std::string unreadable = R"({"connections":{"c9":{"access":"acc-1"}}})";
    keychain().write("com.nuvlo.mcpTokenVault", unreadable);
    keychain().setUnreadable(true);
    EXPECT_EQ(tokens.entry("c1"), (CredentialVault::ConnectionEntry{})) << "present, with nothing in it";

    tokens.store("c1", "acc-2", "ref-2", true);
    EXPECT_FALSE(tokens.hasCachedAccessToken("c1"));
    EXPECT_FALSE(tokens.hasCachedRefreshToken("c1"));
    keychain().setUnreadable(false);
    keychain().putItem(platform::KeychainStore::login, "com.nuvlo.mcpTokenVault", {"not json"});
    EXPECT_EQ(tokens.entry("c1"), (CredentialVault::ConnectionEntry{"acc-2", "ref-2"}));
    tokens.store("c1", "acc-1", std::nullopt, true);
    EXPECT_EQ(keychain().storedValue("com.nuvlo.mcpToken.c1"), "acc-1");
    EXPECT_FALSE(keychain().exists("com.nuvlo.mcpRefreshToken.c1"));
    tokens.store("c1", "acc-2", std::nullopt, false);
    EXPECT_FALSE(keychain().exists("com.nuvlo.mcpRefreshToken.c1"));
    EXPECT_EQ(keychain().storedValue("com.nuvlo.mcpTokenVault"), "not json") << "an undecodable vault is never overwritten";
}

} // namespace
} // namespace nuvlo::testing
