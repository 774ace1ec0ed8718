// The activity-capture pane's bridge on the settings web view: the settings and manual controls
// the page asks for, and the events that carry the view model's state back. A message whose
// fields are missing or of the wrong kind is reported as malformed and gets no answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/array.hpp>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ActivityCaptureSettingsViewModel;

class ReactActivityCaptureSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloActivityCaptureSettingsBridge";

    template <class... Values>
    using Request = std::function<void(const std::string& requestId, Values...)>;

    Request<bool> onRequestUpdateEnabled;
    Request<std::int64_t> onRequestUpdateFrequencySeconds;
    Request<double> onRequestUpdateIdleThresholdSeconds;
    Request<double> onRequestUpdatePostWakeGraceSeconds;
    Request<const std::string&> onRequestAddExcludedBundleId;
    Request<const std::string&> onRequestRemoveExcludedBundleId;
    std::function<void()> onRequestAvailableApps;
    Request<const std::string&> onRequestSearchApps;
    Request<const std::string&> onRequestUpdateProcessingModel;
    Request<const std::string&> onRequestUpdateProcessingMode;
    Request<const std::string&> onRequestUpdateScheduledProcessingTime;
    Request<std::int64_t> onRequestUpdateProcessingMaxRecords;
    Request<bool> onRequestUpdateAutoCleanupEnabled;
    Request<std::int64_t> onRequestUpdateRetentionDays;
    Request<std::int64_t, std::int64_t> onRequestUpdateCleanupTime;
    Request<std::int64_t> onRequestUpdateMaxStorageMb;
    Request<> onRequestTestCapture;
    Request<> onRequestProcessBacklog;
    Request<> onRequestCancelProcessing;
    Request<> onRequestClearBacklog;
    Request<> onRequestClearAllCaptures;
    std::function<void()> onRequestStatus;
    std::function<void(const std::optional<std::string>& requestId)> onRequestProcessingProgress;

    void sendInit(const ActivityCaptureSettingsViewModel& viewModel) const;
    void sendSnapshot(const ActivityCaptureSettingsViewModel& viewModel) const;
    void sendStatus(const ActivityCaptureSettingsViewModel& viewModel) const;
    // "requestId" only when one is given.
    void sendProgress(const ActivityCaptureSettingsViewModel& viewModel, const std::optional<std::string>& requestId) const;
    void sendAvailableApps() const;
    void sendAppSearchResults(const std::string& requestId, boost::json::array apps) const;

    // A page Boolean: true or false, or the numbers 1 and 0.
    static std::optional<bool> flagValue(const Body& body, std::string_view key);

private:
    friend class SettingsPaneBridge;
    explicit ReactActivityCaptureSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    bool handleValueIntent(const std::string& type, const std::string& requestId, const Body& body);
    bool handleTextIntent(const std::string& type, const std::string& requestId, const Body& body);
    bool handlePlainIntent(const std::string& type, const std::string& requestId);
};

} // namespace nuvlo
