// Every list the settings panes store, fed by their pages with entries that are blank or padded
// in Unicode's sense: blank entries are dropped, values are trimmed, and what the backend holds is
// what the pane's snapshot shows.
#include <functional>

#include "ActivityCapture/ActivityCaptureTest.h"
#include "App/Wiring/ServiceWiring.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Settings/StoredPaneSettings.h"

namespace nuvlo::testing {
namespace {

// One stored list: where the pane's page lives, the resource and key the backend keeps it under,
// how the page sends entries (one intent per entry, or the whole list at once) and where the
// pane's snapshot shows the list.
struct StoredList {
    const char* name;
    std::string_view bridge;
    std::string_view page;
    std::string resource;
    std::string seed;
    const char* key;
    const char* intent;
    // The field of a one-entry intent; none when the intent carries the whole list.
    const char* entryField;
    const char* listField;
    const char* shownAt;
};

// Blank in Unicode's sense, none of them ASCII.
const std::vector<std::pair<const char*, std::string>> unicodeBlanks{
    {"no-break space", "\u00a0"},       {"ideographic space", "\u3000"},  {"em space", "\u2003"},
    {"narrow no-break space", "\u202f"}, {"ogham space mark", "\u1680"},  {"line separator", "\u2028"},
    {"paragraph separator", "\u2029"},   {"next line", "\u0085"}};

struct Placement {
    const char* name;
    std::function<std::vector<std::string>(const std::string& blank)> entries;
    boost::json::array kept;
};

const std::vector<Placement> placements{
    {"alone", [](const std::string& blank) { return std::vector<std::string>{blank}; }, {}},
    {"around a value", [](const std::string& blank) { return std::vector<std::string>{blank + "com.example.zoom" + blank}; },
     {"com.example.zoom"}},
    {"between values",
     [](const std::string& blank) { return std::vector<std::string>{"com.example.zoom", blank, "org.example.Mail"}; },
     {"com.example.zoom", "org.example.Mail"}}};

class SettingsListEntries : public ActivityCaptureTest {
protected:
    SettingsListEntries()
    {
        backend->seedSettings(std::string(activitySettingsPath), storedActivitySettings({{"excluded_bundle_ids", boost::json::array{}}}));
        backend->script("GET", "/meeting-detection/status", {ScriptedAnswer::json(200, R"({"initialized":true,"enabled":true})")});
        shell().show();
        drive();
    }
    ~SettingsListEntries() override
    {
        ServiceWiring::remove();
        platform->application->setDelegate(nullptr);
    }

    // The page's last full state, read through its JSON text.
    boost::json::value lastShown(const StoredList& list)
    {
        boost::json::value shown;
        for (const auto& event : takeEvents(list.page))
            if (event.at("type") == "init" || event.at("type") == "snapshot")
                shown = json::parse(json::write(event)).at_pointer(list.shownAt);
        return shown;
    }
    boost::json::value stored(const StoredList& list) const
    {
        return json::parse(*backend->settings(list.resource)).as_object().at(list.key);
    }
    void send(const StoredList& list, boost::json::object body)
    {
        body["type"] = list.intent;
        body["requestId"] = "l1";
        post(list.bridge, std::move(body));
        drive();
    }
};

TEST_F(SettingsListEntries, BlankEntriesAreDroppedAndValuesTrimmedInEveryStoredList)
{
    const std::vector<StoredList> lists{
        {"activity capture exclusions", "nuvloActivityCaptureSettingsBridge", "nuvloActivityCaptureSettings",
         std::string(activitySettingsPath), storedActivitySettings({{"excluded_bundle_ids", boost::json::array{}}}),
         "excluded_bundle_ids", "requestAddExcludedBundleId", "bundleId", nullptr, "/settings/excludedBundleIds"},
        {"meeting detection exclusions", "nuvloMeetingDetectionSettingsBridge", "nuvloMeetingDetectionSettings",
         "/settings/meeting-detection", listedDetection, "excluded_bundle_ids", "requestAddExcludedBundleId", "bundleId",
         nullptr, "/settings/excludedBundleIds"},
        {"meeting detection names", "nuvloMeetingDetectionSettingsBridge", "nuvloMeetingDetectionSettings",
         "/settings/meeting-detection", listedDetection, "excluded_app_names", "requestUpdateExcludedAppNames", nullptr,
         "excludedAppNames", "/settings/excludedAppNames"},
        {"proactive suggestion names", "nuvloProactiveSuggestionsSettingsBridge", "nuvloProactiveSuggestionsSettings",
         "/settings/ambient-suggestions", listedSuggestions, "excluded_app_names", "requestUpdateExcludedAppNames", nullptr,
         "excludedAppNames", "/settings/excludedAppNames"}};
    for (const auto& list : lists) {
        for (const auto& [blankName, blank] : unicodeBlanks) {
            for (const auto& placement : placements) {
                SCOPED_TRACE(std::string(list.name) + ", " + blankName + " " + placement.name);
                backend->seedSettings(list.resource, list.seed);
                ready(list.bridge);
                drive();
                ASSERT_EQ(lastShown(list), boost::json::array{}) << "the page starts from the stored, empty list";
                const auto entries = placement.entries(blank);
                if (list.entryField) {
                    for (const auto& entry : entries)
                        send(list, {{list.entryField, entry}});
                } else {
                    send(list, {{list.listField, boost::json::array(entries.begin(), entries.end())}});
                }
                EXPECT_EQ(stored(list), placement.kept);
                EXPECT_EQ(lastShown(list), placement.kept);
            }
        }
    }
}

} // namespace
} // namespace nuvlo::testing
