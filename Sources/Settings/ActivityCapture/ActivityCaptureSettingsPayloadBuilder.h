// The activity-capture pane's page values, read from the view model: the settings, the status,
// the file statistics, the offered models and the progress of a processing run.
#pragma once

#include <optional>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo {

class ActivityCaptureSettingsViewModel;

struct ActivityCaptureSettingsPayloadBuilder {
    static boost::json::object makeSettingsPayload(const ActivityCaptureSettingsViewModel& viewModel);
    static boost::json::object makeStatusPayload(const ActivityCaptureSettingsViewModel& viewModel);
    // Null without statistics.
    static boost::json::value makeStatsPayload(const ActivityCaptureSettingsViewModel& viewModel);
    static boost::json::array makeModelsPayload(const ActivityCaptureSettingsViewModel& viewModel);
    // Null while no run is followed.
    static boost::json::value makeProcessingProgressPayload(const ActivityCaptureSettingsViewModel& viewModel);
    static boost::json::array makeExcludedAppsPayload(const ActivityCaptureSettingsViewModel& viewModel);
};

} // namespace nuvlo
