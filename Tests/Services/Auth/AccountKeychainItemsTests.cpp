// The account session's own keychain item operations: the protected-item move, its read and
// write failures in the session's texts and error, and a move whose rewrite fails.
#include "Services/Auth/AccountKeychainItems.h"
#include "Services/Auth/AuthError.h"
#include "Services/Auth/CredentialStoreTest.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::testing {
namespace {

using platform::KeychainAccessibility;
using platform::KeychainStore;
using platform::headless::KeychainCall;
using platform::headless::KeychainItem;
using platform::headless::KeychainOperation;

class AccountKeychainItemsTest : public CredentialStoreTest {
protected:
    AccountKeychainItemsTest()
    {
        devLogTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLog.push_back(entry); });
    }

    bool devLogged(std::string_view text, std::string_view context) const
    {
        for (const auto& entry : devLog)
            if (entry.text.find(text) != std::string::npos && entry.context == context)
                return true;
        return false;
    }

    AccountKeychainItems items;
    std::vector<DevLogEntry> devLog;

private:
    runtime::Subscription devLogTap_;
};

TEST_F(AccountKeychainItemsTest, AProtectedItemMovesToTheLoginKeychainOnItsFirstRead)
{
    secrets = {"protected-token"};
    keychain().putItem(KeychainStore::dataProtection, "k", {"protected-token", KeychainAccessibility::afterFirstUnlock});
    EXPECT_EQ(items.getFromKeychain("k"), "protected-token");
    EXPECT_EQ(keychain().item(KeychainStore::login, "k"),
              (KeychainItem{"protected-token", KeychainAccessibility::whenUnlockedThisDeviceOnly}));
    EXPECT_FALSE(keychain().item(KeychainStore::dataProtection, "k"));

    keychain().clearCalls();
    EXPECT_EQ(items.getFromKeychain("k"), "protected-token");
    EXPECT_EQ(keychain().calls(), (std::vector<KeychainCall>{{KeychainOperation::copyData, KeychainStore::login, "k"}}));
    EXPECT_TRUE(platform.systemLog->entries().empty());
}

TEST_F(AccountKeychainItemsTest, AFailedReadIsNoneAndLogsItsStatusInTheSessionsWords)
{
    keychain().putItem(KeychainStore::login, "not-text", {"\xff\xfe\x80"});
    EXPECT_FALSE(items.getFromKeychain("not-text"));
    EXPECT_TRUE(logged("AuthService", "Keychain read failed: 0"));
    keychain().putItem(KeychainStore::login, "refused", {"value"});
    keychain().injectStatus(KeychainOperation::copyData, KeychainStore::login, "refused", -128);
    EXPECT_FALSE(items.getFromKeychain("refused"));
    EXPECT_TRUE(logged("AuthService", "Keychain read failed: -128"));

    const auto before = platform.systemLog->entries().size();
    EXPECT_FALSE(items.getFromKeychain("missing"));
    items.deleteFromKeychain("missing");
    EXPECT_EQ(platform.systemLog->entries().size(), before);
}

TEST_F(AccountKeychainItemsTest, AFailedWriteKeepsTheEarlierValueAndFailsWithTheSessionsError)
{
    secrets = {"first", "second"};
    items.saveToKeychain("k", "first");
    keychain().setWriteFails(true);
    try {
        items.saveToKeychain("k", "second");
        ADD_FAILURE() << "the write succeeded";
    } catch (const AuthError& error) {
        EXPECT_STREQ(error.what(), "Network error: Failed to save to keychain");
    }
    EXPECT_EQ(keychain().storedValue("k"), "first");
    const auto status = std::to_string(platform::headless::HeadlessKeychain::writeFailedStatus);
    EXPECT_TRUE(logged("AuthService", "Failed to save to keychain: " + status));
    EXPECT_TRUE(devLogged("Keychain SecItemAdd failed (status=" + status + ") for key=k", "AuthService.saveToKeychain"));
}

TEST_F(AccountKeychainItemsTest, AProtectedItemWhoseRewriteFailsIsStillReturned)
{
    secrets = {"protected-token"};
    keychain().putItem(KeychainStore::dataProtection, "k", {"protected-token"});
    keychain().setWriteFails(true);
    EXPECT_EQ(items.getFromKeychain("k"), "protected-token");
    EXPECT_TRUE(devLogged("Could not migrate protected Keychain item for key=k: Network error: Failed to save to keychain",
                          "AuthService.migrateUserPresenceProtectedKeychainItem"));
}

} // namespace
} // namespace nuvlo::testing
