// The client against the stand-in backend, with a headless platform for the notifications the
// settings operations post, the process-wide appearance and date style reset, and the entries of
// the program's log front end collected.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Runtime/Subscription.h"
#include "Support/BackendClientTest.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::testing {

// A settings record as the backend's GET answers it.
inline std::string envelope(const std::string& settings)
{
    return R"({"status":"success","settings":)" + settings + "}";
}

class SettingsAPITest : public BackendClientTest {
protected:
    SettingsAPITest();
    ~SettingsAPITest() override;

    // Lets the client count the backend as available, as its health probe would.
    void markBackendAvailable();
    // The texts of the log front end's entries so far ("[INFO] …"), context "APIClient" only.
    std::vector<std::string> devLogLines() const;
    // How often `name` was posted so far.
    int postsOf(const std::string& name) const;

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;

private:
    std::shared_ptr<std::vector<DevLogEntry>> devLog_ = std::make_shared<std::vector<DevLogEntry>>();
    runtime::Subscription devLogTap_;
    std::shared_ptr<std::vector<std::string>> posts_ = std::make_shared<std::vector<std::string>>();
    std::vector<runtime::Subscription> observers_;
};

} // namespace nuvlo::testing
