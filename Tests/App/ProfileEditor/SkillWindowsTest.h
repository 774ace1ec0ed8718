// The editor and reconciliation windows on the headless platform against the stand-in: the test
// writes the bundled pages, plays each page (posting from its main frame or a sub-frame) and
// presses the window keys.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/BackendClientTest.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/NuvloWebViewConfigurationFactory.h"

namespace nuvlo::testing {

class SkillWindowsTest : public BackendClientTest {
protected:
    SkillWindowsTest();
    ~SkillWindowsTest() override;

    static NuvloWebViewConfigurationFactory::Options plainOptions() { return {}; }
    std::filesystem::path resources() const;
    // Writes an empty page at `assetFolder/page` in the bundle's resources.
    void writePage(const std::string& assetFolder, const std::string& page) const;
    std::shared_ptr<platform::headless::HeadlessWebView> lastWebView() const;
    // The page at `assetFolder/page` posts `body` to `handler`; the main executor then runs.
    void post(const std::string& handler, const std::string& assetFolder, const std::string& page, boost::json::value body,
              bool mainFrame = true);
    void pressCommandW(const platform::Window& window);
    // The document-start script of the last web view that starts with `prefix`.
    std::string userScript(const std::string& prefix) const;
    // Every page call so far, each completed.
    std::vector<std::string> pageCalls();

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::vector<DevLogEntry> devLog;

private:
    runtime::Subscription devLogTap_;
};

} // namespace nuvlo::testing
