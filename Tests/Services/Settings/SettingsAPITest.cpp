#include "SettingsAPITest.h"

#include <algorithm>
#include <mutex>

#include "Platform/NotificationCenter.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/DateDisplayPreferenceStore.h"

namespace nuvlo::testing {

namespace {

std::mutex devLogMutex;

} // namespace

SettingsAPITest::SettingsAPITest()
    : platform(std::make_unique<platform::headless::HeadlessPlatform>(
          platform::headless::HeadlessBundle::forExecutable(home.path() / "NuvloClient.app/Contents/MacOS/NuvloClient"),
          platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
          std::make_shared<platform::headless::CapturedOutputStream>()))
{
    platform::installEnvironment(platform->environment());
    AestheticSystem::restoreInitialValues();
    DateDisplayPreferenceStore::shared().update(DateDisplayStyle::relative);
    devLogTap_ = DevLogger::shared().tap([log = devLog_](const DevLogEntry& entry) {
        std::lock_guard lock(devLogMutex);
        log->push_back(entry);
    });
    for (const std::string_view name : {appearanceSettingsCacheUpdated, AestheticSystem::updatedNotification})
        observers_.push_back(platform->notifications->addObserver(
            std::string(name), [posts = posts_](const platform::Notification& posted) { posts->push_back(posted.name); }));
}

SettingsAPITest::~SettingsAPITest()
{
    observers_.clear();
    env.runUntilIdle();
    AestheticSystem::restoreInitialValues();
    env.resetPlatformEnvironment();
    env.runUntilIdle();
}

void SettingsAPITest::markBackendAvailable()
{
    run(client().updatePortAndCheckStatus()).value();
    ASSERT_TRUE(client().isBackendAvailable());
}

std::vector<std::string> SettingsAPITest::devLogLines() const
{
    std::lock_guard lock(devLogMutex);
    std::vector<std::string> lines;
    for (const auto& entry : *devLog_)
        if (entry.context == "APIClient")
            lines.push_back(entry.text);
    return lines;
}

int SettingsAPITest::postsOf(const std::string& name) const
{
    return int(std::count(posts_->begin(), posts_->end(), name));
}

} // namespace nuvlo::testing
