#include "App/ProfileEditor/SkillWindowsTest.h"

#include <fstream>

#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/PageCalls.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {

SkillWindowsTest::SkillWindowsTest()
    : platform(std::make_unique<platform::headless::HeadlessPlatform>(
          platform::headless::HeadlessBundle::forExecutable(std::filesystem::path(NUVLO_BUILD_DIR)
                                                            / "NuvloClient.app/Contents/MacOS/NuvloClient"),
          platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
          std::make_shared<platform::headless::CapturedOutputStream>()))
{
    // A resource folder of the test's own: a test that removes a page touches no other process's.
    platform->mainBundle->setResourcePath(home.path() / "Resources");
    platform::installEnvironment(platform->environment());
    run(client().updatePortAndCheckStatus()).value();
    devLogTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) { devLog.push_back(entry); });
}

SkillWindowsTest::~SkillWindowsTest()
{
    env.runUntilIdle();
    devLogTap_ = {};
    env.resetPlatformEnvironment();
    env.runUntilIdle();
}

std::filesystem::path SkillWindowsTest::resources() const { return *platform->mainBundle->resourcePath(); }

void SkillWindowsTest::writePage(const std::string& assetFolder, const std::string& page) const
{
    const auto file = resources() / assetFolder / page;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<html></html>";
}

std::shared_ptr<platform::headless::HeadlessWebView> SkillWindowsTest::lastWebView() const
{
    return platform->webViews->webViews().back();
}

void SkillWindowsTest::post(const std::string& handler, const std::string& assetFolder, const std::string& page,
                            boost::json::value body, bool mainFrame)
{
    lastWebView()->postScriptMessage(handler, std::move(body), FileURL::fromPath((resources() / assetFolder / page).string()),
                                     mainFrame);
    env.runUntilIdle();
}

void SkillWindowsTest::pressCommandW(const platform::Window& window)
{
    platform::KeyEvent key{.keyCode = 13,
                           .modifiers = platform::KeyModifiers::command,
                           .characters = "w",
                           .charactersIgnoringModifiers = "w",
                           .windowNumber = window.windowNumber()};
    platform->keyEvents->deliverKeyEvent(key);
    env.runUntilIdle();
}

std::string SkillWindowsTest::userScript(const std::string& prefix) const
{
    for (const auto& script : lastWebView()->configuration().userContentController->userScripts())
        if (script.source.starts_with(prefix))
            return script.source;
    return {};
}

std::vector<std::string> SkillWindowsTest::pageCalls() { return takePageCalls(env, *lastWebView()); }

} // namespace nuvlo::testing
