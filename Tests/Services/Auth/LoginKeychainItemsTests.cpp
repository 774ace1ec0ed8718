// Login keychain items: the data-protection move, read statuses, failed writes that keep the
// earlier value, also in a later process.
#include "Services/Auth/MCPTokenStore.h"
#include "Services/Auth/MCPTokenStoreError.h"
#include "Services/Auth/CredentialStoreTest.h"

namespace nuvlo::testing {
namespace {

using platform::KeychainAccessibility;
using platform::KeychainStore;
using platform::headless::KeychainCall;
using platform::headless::KeychainItem;
using platform::headless::KeychainOperation;

using LoginKeychainItemsTest = CredentialStoreTest;

TEST_F(LoginKeychainItemsTest, AProtectedItemIsReadOnceThenOnlyFromTheLoginKeychain)
{
    secrets = {"protected-secret"};
    keychain().putItem(KeychainStore::dataProtection, "k", {"protected-secret", KeychainAccessibility::afterFirstUnlock});
    EXPECT_FALSE(LoginKeychainItems::exists("k"));

    EXPECT_EQ(LoginKeychainItems::read("k"), "protected-secret");
    EXPECT_EQ(keychain().item(KeychainStore::login, "k"),
              (KeychainItem{"protected-secret", KeychainAccessibility::whenUnlockedThisDeviceOnly}));
    EXPECT_FALSE(keychain().item(KeychainStore::dataProtection, "k"));

    keychain().clearCalls();
    EXPECT_EQ(LoginKeychainItems::read("k"), "protected-secret");
    EXPECT_EQ(keychain().calls(), (std::vector<KeychainCall>{{KeychainOperation::copyData, KeychainStore::login, "k"}}));
    EXPECT_TRUE(LoginKeychainItems::exists("k"));
}

TEST_F(LoginKeychainItemsTest, UnreadableItemsAreAbsentAndOnlyRealFailuresAreLogged)
{
    keychain().putItem(KeychainStore::login, "not-text", {"\xff\xfe\x80"});
    EXPECT_FALSE(LoginKeychainItems::read("not-text"));
    EXPECT_TRUE(logged("MCPTokenStore", "(status 0) for key not-text"));

    keychain().putItem(KeychainStore::login, "refused", {"value"});
    keychain().injectStatus(KeychainOperation::copyData, KeychainStore::login, "refused", -128);
    EXPECT_FALSE(LoginKeychainItems::read("refused"));
    EXPECT_TRUE(logged("MCPTokenStore", "(status -128) for key refused"));
    EXPECT_TRUE(LoginKeychainItems::exists("refused")) << "the item is there, only its data was refused";

    const auto before = platform.systemLog->entries().size();
    EXPECT_FALSE(LoginKeychainItems::read("missing"));
    LoginKeychainItems::delete_("missing");
    EXPECT_EQ(platform.systemLog->entries().size(), before);
}

TEST_F(LoginKeychainItemsTest, AWriteReplacesInPlaceAndAFailedAddThrowsItsStatus)
{
    secrets = {"first", "second"};
    LoginKeychainItems::write("k", "first");
    LoginKeychainItems::write("k", "second");
    EXPECT_EQ(keychain().item(KeychainStore::login, "k"),
              (KeychainItem{"second", KeychainAccessibility::whenUnlockedThisDeviceOnly}));

    keychain().injectStatus(KeychainOperation::add, KeychainStore::login, "new", -25299);
    try {
        LoginKeychainItems::write("new", "second");
        FAIL() << "the write did not throw";
    } catch (const MCPTokenStoreError& error) {
        EXPECT_EQ(error.status(), -25299);
        EXPECT_STREQ(error.what(), "Failed to save the connection token to the Keychain (status -25299).");
    }
    EXPECT_TRUE(logged("MCPTokenStore", "(status -25299) for key new"));
}

// Each change runs once cleanly to learn its keychain writes and deletes, then once per such call
// with that call failing, over keys of its own; afterwards the value it started from must still
// read back in a later process, unless the change reported success.
struct FailingCallCase {
    std::string name;
    // Places the earlier value under the suffix's keys.
    std::function<void(platform::headless::HeadlessKeychain&, const std::string& suffix)> arrange;
    // Tries the change; true when it reported success.
    std::function<bool(const std::string& suffix)> change;
    // What a later process reads.
    std::function<std::optional<std::string>(const std::string& suffix)> readBack;
    std::string earlier;
    std::string changed;
};

class LoginKeychainFailingCalls : public CredentialStoreTest {
protected:
    void check(const FailingCallCase& testCase)
    {
        testCase.arrange(keychain(), ".clean");
        keychain().clearCalls();
        ASSERT_TRUE(testCase.change(".clean"));
        std::vector<KeychainCall> calls;
        for (const auto& call : keychain().calls())
            if (call.operation != KeychainOperation::copyData && call.operation != KeychainOperation::copyAttributes)
                calls.push_back(call);
        ASSERT_FALSE(calls.empty()) << testCase.name;
        for (std::size_t index = 0; index < calls.size(); ++index) {
            const auto suffix = "." + std::to_string(index);
            testCase.arrange(keychain(), suffix);
            auto failing = calls[index];
            if (const auto at = failing.key.rfind(".clean"); at != std::string::npos)
                failing.key.replace(at, 6, suffix);
            keychain().injectStatus(failing.operation, failing.store, failing.key, -25293);
            const bool succeeded = testCase.change(suffix);
            keychain().clearInjectedStatuses();
            EXPECT_EQ(testCase.readBack(suffix), succeeded ? testCase.changed : testCase.earlier)
                << testCase.name << ", failing call " << index << " on " << failing.key;
        }
    }
};

TEST_F(LoginKeychainFailingCalls, AFailedWriteKeepsTheEarlierValueAlsoInALaterProcess)
{
    secrets = {"earlier-token", "changed-token"};
    const std::vector<FailingCallCase> cases = {
        {"a login item written anew",
         [](platform::headless::HeadlessKeychain& keychain, const std::string& suffix) {
             keychain.putItem(KeychainStore::login, "k" + suffix, {"earlier-token"});
         },
         [](const std::string& suffix) {
             try {
                 LoginKeychainItems::write("k" + suffix, "changed-token");
                 return true;
             } catch (const MCPTokenStoreError&) {
                 return false;
             }
         },
         [](const std::string& suffix) { return LoginKeychainItems::read("k" + suffix); }, "earlier-token",
         "changed-token"},
        {"a protected item moved on its first read",
         [](platform::headless::HeadlessKeychain& keychain, const std::string& suffix) {
             keychain.putItem(KeychainStore::dataProtection, "p" + suffix, {"earlier-token"});
         },
         [](const std::string& suffix) { return LoginKeychainItems::read("p" + suffix) == "earlier-token"; },
         [](const std::string& suffix) { return LoginKeychainItems::read("p" + suffix); }, "earlier-token",
         "earlier-token"},
        {"a connection token saved into the vault",
         [](platform::headless::HeadlessKeychain& keychain, const std::string& suffix) {
             keychain.putItem(KeychainStore::login, "vault" + suffix, {R"({"connections":{"c":{"access":"earlier-token"}}})"});
         },
         [](const std::string& suffix) {
             auto vault = freshVault("vault" + suffix);
             MCPTokenStore store(vault, &LoginKeychainItems::read, &LoginKeychainItems::write, &LoginKeychainItems::delete_);
             try {
                 store.store("c", "changed-token", std::nullopt, true);
                 return true;
             } catch (const MCPTokenStoreError&) {
                 return false;
             }
         },
         [](const std::string& suffix) -> std::optional<std::string> {
             auto vault = freshVault("vault" + suffix);
             const auto contents = vault.load();
             return contents ? contents->connections.at("c").access : std::nullopt;
         },
         "earlier-token", "changed-token"},
    };
    for (const auto& testCase : cases)
        check(testCase);
}

} // namespace
} // namespace nuvlo::testing
