// The client's copy of the backend's meeting and call detection settings, and every change to them.
// The detection pane and the Home pane's switch share one instance. Each update sends one field;
// a refusal puts the last record received back (the enabled switch its own way). No operation
// fails to its caller: `statusMessage` tells how it went. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/MeetingDetectionSettingsData.h"
#include "Models/MeetingDetectionSettingsUpdate.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/Shell/FeatureSwitchSettings.h"

namespace nuvlo {

class MeetingDetectionSettingsViewModel : public FeatureSwitchSettings<MeetingDetectionSettingsData> {
public:
    static constexpr const char* logContext = "MeetingDetectionSettings";

    explicit MeetingDetectionSettingsViewModel(APIClient& client);

    // Mirrors of the last record received (`settings`), or what an update set before its request.
    std::string mode = "prompt";
    double pollSeconds = 10.0;
    // Parent applications' identifiers, each once.
    std::vector<std::string> excludedBundleIds;
    std::optional<std::string> selectedExclusionBundleId;
    // One name a line.
    std::string excludedAppNamesText;
    double cooldownMinutes = 10.0;
    bool useCalendarEnrichment = false;
    bool requireCalendarMatch = false;
    bool autoEnd = false;
    double inactivityTimeoutMinutes = 2.0;
    bool isLoading = false;
    bool isSaving = false;

    // The names text's lines, trimmed, without empty ones.
    std::vector<std::string> excludedAppNames() const;

    // Whether the settings arrived; an update's text meanwhile does not change the answer.
    boost::asio::awaitable<bool> load();
    // The one write path. While a load runs nothing is sent and the failure text says so.
    // `revert`, when given, replaces restoring the last record after a refusal.
    boost::asio::awaitable<void> update(MeetingDetectionSettingsUpdate change, std::string successMessage,
                                        std::string failureMessage, std::function<void()> revert = {});

    boost::asio::awaitable<void> updateEnabled(bool value);
    boost::asio::awaitable<void> updateMode(std::string value);
    // Held to 1 ... 600.
    boost::asio::awaitable<void> updatePollSeconds(double value);
    boost::asio::awaitable<void> updateCooldownMinutes(double value);
    // Held to 0 ... 600.
    boost::asio::awaitable<void> updateInactivityTimeout(double value);
    // Switching either on asks for calendar access first, whatever the answer.
    boost::asio::awaitable<void> updateUseCalendarEnrichment(bool value);
    boost::asio::awaitable<void> updateRequireCalendarMatch(bool value);
    boost::asio::awaitable<void> updateAutoEnd(bool value);
    // Replaces the names; the text shows them at once.
    boost::asio::awaitable<void> updateExcludedAppNames(std::vector<std::string> names);
    // Trimmed, normalised to parent applications, without empty or repeated ones.
    boost::asio::awaitable<void> updateExcludedBundleIds(std::vector<std::string> identifiers);
    // Nothing when already listed exactly; otherwise sent, and the selection cleared.
    boost::asio::awaitable<void> addExcludedBundleId(std::string identifier);
    boost::asio::awaitable<void> removeExcludedBundleId(std::string identifier);

private:
    // Shared with every other reader and writer of the record, so a read sent before a change
    // and answered after it is read again rather than applied.
    LoadChangeOrder& recordOrder_;

    void apply(const MeetingDetectionSettingsData& record);
    static boost::asio::awaitable<void> askCalendarAccessFor(bool value);
    boost::asio::awaitable<void> updateCalendarSwitch(std::optional<bool> MeetingDetectionSettingsUpdate::*field, bool value,
                                                      std::string successMessage, std::string failureMessage);
};

} // namespace nuvlo
