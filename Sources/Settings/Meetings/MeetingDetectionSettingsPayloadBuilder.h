// What the meeting-detection pane shows: the settings as the page reads them, and the application
// lists (excluded, running, found by a search), each entry with its name and a small PNG icon.
// Icons are converted once per process run and identifier. Main thread only; nothing fails: an
// unreadable folder, bundle or icon drops only that entry or its icon.
#pragma once

#include <string>
#include <vector>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

namespace nuvlo {

class MeetingDetectionSettingsViewModel;

namespace MeetingDetectionSettingsPayloadBuilder {

// The program's own parent identifier: always excluded on the page.
std::vector<std::string> requiredBundleIds();
boost::json::object makeSettingsPayload(const MeetingDetectionSettingsViewModel& model);
// {"settings", "excludedApps", "requiredBundleIds"}: what "init" and "snapshot" share.
boost::json::object makeStatePayload(const MeetingDetectionSettingsViewModel& model);
boost::json::array makeExcludedAppsPayload(const MeetingDetectionSettingsViewModel& model);
boost::json::array makeAvailableAppsPayload();
// Running applications first, then installed ones not running; at most 20, by name.
boost::json::array makeAppSearchResultsPayload(const std::string& query);

} // namespace MeetingDetectionSettingsPayloadBuilder

} // namespace nuvlo
