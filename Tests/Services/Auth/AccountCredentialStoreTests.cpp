// The account's token pair over the vault account items and the login keychain: the moves of the
// older items, a load that is answered from memory, the namespace, and a sign-out the unreadable
// vault could not take.
#include "Services/Auth/AccountCredentialStore.h"
#include "Services/Auth/CredentialStoreTest.h"
#include "Services/Auth/MCPTokenStore.h"
#include "Services/Auth/MCPTokenStoreError.h"
#include "Services/Auth/VaultAccountItems.h"

namespace nuvlo::testing {
namespace {

using platform::KeychainStore;
using platform::headless::KeychainOperation;

constexpr auto pairText = R"({"accessToken":"acc-1","refreshToken":"ref-1"})";

class AccountCredentialStoreTest : public CredentialStoreTest {
protected:
    AccountCredentialStoreTest() { secrets = {"acc-1", "ref-1", "acc-2", "ref-2"}; }

    // Made on first use, so a test can settle the namespace first.
    AccountCredentialStore& store()
    {
        if (!store_) {
            vault_.emplace(freshVault());
            items_.emplace(*vault_, ns("com.nuvlo.account"), &LoginKeychainItems::read, &LoginKeychainItems::write,
                           &LoginKeychainItems::delete_);
            store_.emplace(
                ns("com.nuvlo.account"), ns("com.nuvlo.accessToken"), ns("com.nuvlo.refreshToken"),
                [this](const std::string& key) { return items_->read(key); },
                [this](const std::string& key, const std::string& value) { items_->write(key, value); },
                [this](const std::string& key) { return items_->delete_(key); });
        }
        return *store_;
    }

    CredentialVault& vault() { return *vault_; }
    static std::string ns(const std::string& key) { return LoginKeychainItems::namespaced(key); }

    std::optional<boost::json::value> storedAccount() const
    {
        const auto vault = storedJSON(ns("com.nuvlo.mcpTokenVault"));
        if (!vault || !vault->as_object().contains("account"))
            return std::nullopt;
        return vault->at("account");
    }

private:
    std::optional<CredentialVault> vault_;
    std::optional<VaultAccountItems> items_;
    std::optional<AccountCredentialStore> store_;
};

TEST_F(AccountCredentialStoreTest, OlderAccountItemsMoveIntoTheVaultOnlyWhenTheyHoldAPair)
{
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> olderItems;
        std::optional<std::string> loadedAccess;
        std::vector<std::string> keptItems;
        bool readsPlainPair;
    };
    const std::vector<Case> cases = {
        {"a valid older account item", {{"com.nuvlo.account", pairText}}, "acc-1", {}, false},
        {"an invalid older account item",
         {{"com.nuvlo.account", R"({"accessToken":"acc-1"})"}},
         std::nullopt,
         {"com.nuvlo.account"},
         true},
        {"only the plain pair",
         {{"com.nuvlo.accessToken", "acc-2"}, {"com.nuvlo.refreshToken", "ref-2"}},
         "acc-2",
         {},
         true},
        {"only the plain access item", {{"com.nuvlo.accessToken", "acc-2"}}, std::nullopt, {"com.nuvlo.accessToken"}, true},
    };
    // Each case under a namespace of its own, so its keys start empty.
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto& testCase = cases[index];
        useNamespace("case" + std::to_string(index) + ".");
        for (const auto& [key, value] : testCase.olderItems)
            keychain().write(ns(key), value);
        auto vault = freshVault();
        VaultAccountItems items(vault, ns("com.nuvlo.account"), &LoginKeychainItems::read, &LoginKeychainItems::write,
                                &LoginKeychainItems::delete_);
        AccountCredentialStore accounts(
            ns("com.nuvlo.account"), ns("com.nuvlo.accessToken"), ns("com.nuvlo.refreshToken"),
            [&](const std::string& key) { return items.read(key); },
            [&](const std::string& key, const std::string& value) { items.write(key, value); },
            [&](const std::string& key) { return items.delete_(key); });

        keychain().clearCalls();
        const auto loaded = accounts.load();
        EXPECT_EQ(loaded ? std::optional(loaded->accessToken) : std::nullopt, testCase.loadedAccess) << testCase.name;
        const auto calls = keychain().calls();
        EXPECT_EQ(std::ranges::any_of(calls, [&](const auto& call) { return call.key == ns("com.nuvlo.accessToken"); }),
                  testCase.readsPlainPair)
            << testCase.name;
        if (testCase.loadedAccess)
            EXPECT_EQ(storedAccount().value_or(nullptr).as_object().at("accessToken"),
                      boost::json::value(*testCase.loadedAccess))
                << testCase.name;
        else
            EXPECT_FALSE(keychain().exists(ns("com.nuvlo.mcpTokenVault"))) << testCase.name << ": nothing is moved";
        for (const auto& [key, value] : testCase.olderItems) {
            const bool kept = std::ranges::find(testCase.keptItems, key) != testCase.keptItems.end();
            EXPECT_EQ(keychain().exists(ns(key)), kept) << testCase.name << ": " << key;
        }
    }
}

TEST_F(AccountCredentialStoreTest, AnAccountInTheVaultLeavesTheOlderItemAloneAndIsThenAnsweredFromMemory)
{
    keychain().write("com.nuvlo.mcpTokenVault", R"({"account":{"accessToken":"acc-1","refreshToken":"ref-1"}})");
    keychain().write("com.nuvlo.account", R"({"accessToken":"acc-2","refreshToken":"ref-2"})");
    EXPECT_EQ(store().load()->accessToken, "acc-1");
    EXPECT_TRUE(keychain().exists("com.nuvlo.account"));

    EXPECT_EQ(store().clear(), AccountCredentialStore::ClearOutcome::cleared);
    EXPECT_FALSE(storedAccount());
    keychain().clearCalls();
    EXPECT_FALSE(store().load());
    EXPECT_TRUE(keychain().calls().empty());
}

TEST_F(AccountCredentialStoreTest, AFailedPersistKeepsTheEarlierPair)
{
    store().persist({"acc-1", "ref-1"});
    keychain().injectStatus(KeychainOperation::update, KeychainStore::login, "com.nuvlo.mcpTokenVault", -25293);
    EXPECT_THROW(store().persist({"acc-2", "ref-2"}), MCPTokenStoreError);
    EXPECT_EQ(store().load()->accessToken, "acc-1");
    EXPECT_EQ(storedAccount()->at("accessToken"), "acc-1");
}

TEST_F(AccountCredentialStoreTest, AValidationSessionsNamespacePrefixesEveryKey)
{
    const std::string name = "com.halvorne.nuvlo.validation.s1.";
    useNamespace(name);
    keychain().write(name + "com.nuvlo.accessToken", "acc-2");
    keychain().write(name + "com.nuvlo.refreshToken", "ref-2");
    EXPECT_EQ(store().load()->refreshToken, "ref-2");
    store().persist({"acc-1", "ref-1"});
    EXPECT_EQ(store().clear(), AccountCredentialStore::ClearOutcome::cleared);
    MCPTokenStore tokens(vault(), &LoginKeychainItems::read, &LoginKeychainItems::write, &LoginKeychainItems::delete_);
    tokens.store("c1", "acc-1", "ref-1", true);
    tokens.delete_("c1");
    EXPECT_FALSE(tokens.entry("c2"));

    const auto calls = keychain().calls();
    ASSERT_FALSE(calls.empty());
    for (const auto& call : calls)
        EXPECT_TRUE(call.key.starts_with(name)) << call.key;
    EXPECT_TRUE(keychain().exists(name + "com.nuvlo.mcpTokenVault"));
}

TEST_F(AccountCredentialStoreTest, ASignOutTheUnreadableVaultKeptIsReportedAndRedoneAtItsNextLoad)
{
    keychain().write("com.nuvlo.mcpTokenVault",
                     R"({"account":{"accessToken":"acc-1","refreshToken":"ref-1"},"connections":{"c1":{"access":"acc-2"}}})");
    keychain().setUnreadable(true);
    EXPECT_FALSE(store().load());
    EXPECT_EQ(store().clear(), AccountCredentialStore::ClearOutcome::accountKeptInVault);
    EXPECT_TRUE(logged("MCPTokenStore", "Could not remove the signed-out account from the vault"));
    MCPTokenStore tokens(vault(), &LoginKeychainItems::read, &LoginKeychainItems::write, &LoginKeychainItems::delete_);
    tokens.delete_("c1");
    EXPECT_TRUE(storedAccount()) << "the vault was not overwritten while unreadable";

    keychain().setUnreadable(false);
    EXPECT_FALSE(tokens.entry("c1"));
    const auto stored = storedJSON("com.nuvlo.mcpTokenVault");
    EXPECT_FALSE(stored->as_object().contains("account"));
    EXPECT_EQ(stored->at("connections"), boost::json::object());
    EXPECT_TRUE(logged("CredentialVault", "Redid the removals the unreadable vault missed (account: yes, connections: 1)"));
    EXPECT_FALSE(store().load());
}

} // namespace
} // namespace nuvlo::testing
