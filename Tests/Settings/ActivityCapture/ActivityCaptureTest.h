// The activity-capture view model over the client against the stand-in backend, with a headless
// platform, in virtual time: the stored settings, the status, statistics, clean-up and model
// routes answer as a quiet backend would; the test scripts what it needs otherwise, captures the
// window itself and plays the status item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "../SettingsShellTest.h"
#include "Services/Capture/CaptureEligibilityMonitor.h"
#include "Settings/ActivityCapture/ActivityCaptureSettingsViewModel.h"
#include "Settings/ActivityCapture/ActivityCaptureStatusItem.h"

namespace nuvlo::testing {

inline constexpr std::string_view activitySettingsPath = "/settings/activity-capture";

// The stored settings with `changes` applied; a null value takes the key out.
std::string storedActivitySettings(const boost::json::object& changes = {});
// A status answer with `changes` applied, as storedActivitySettings.
std::string activityStatusAnswer(const boost::json::object& changes = {});
// A progress record, active or not.
std::string activityProgress(bool active);

class RecordingActivityStatusItem final : public ActivityCaptureStatusItem {
public:
    void updateActivityCaptureEnabledState(bool enabled) override { told.push_back(enabled); }
    std::vector<bool> told;
};

class ActivityCaptureTest : public SettingsShellTest {
protected:
    ActivityCaptureTest();
    ~ActivityCaptureTest() override;

    // Runs the operation to its end; virtual time does not move.
    void finish(boost::asio::awaitable<void> operation);
    // The bodies of the PUTs of the settings, in order.
    std::vector<boost::json::object> settingsWrites() const;
    // The backend counts as unavailable from now on.
    void takeBackendDown();

    CaptureEligibilityMonitor monitor{[]() -> boost::asio::awaitable<CaptureEligibilityMonitor::Defaults> {
        co_return CaptureEligibilityMonitor::Defaults{};
    }};
    std::shared_ptr<RecordingActivityStatusItem> statusItem = std::make_shared<RecordingActivityStatusItem>();
    // What the next window capture gives; the exclusions of every capture asked for.
    ActivityCaptureSettingsViewModel::CaptureResult nextCapture;
    std::vector<std::vector<std::string>> captureExclusions;
    std::shared_ptr<ActivityCaptureSettingsViewModel> model;
};

} // namespace nuvlo::testing
