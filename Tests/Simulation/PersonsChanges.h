// What the person changed during a run, kept by the events that change it and read by the rules
// that check it landed where it is kept: the backend's record, the defaults file.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <boost/json/value.hpp>

namespace nuvlo::platform {
class WebView;
}

namespace nuvlo::simulation {

struct PersonsChanges {
    struct Setting {
        boost::json::value value;
        // The page the change came through and the request id its answer names; a change the
        // client takes at once (a defaults key) has none.
        std::weak_ptr<platform::WebView> page;
        std::string requestId;
        // The answer's status once the page saw it.
        std::string answer;
        // A scripted answer may have taken the change in the backend's place.
        bool scripted = false;
        // Made on a faulty disk, or one has failed since: the change may stay in memory.
        bool onFaultyDisk = false;
        unsigned diskFaults = 0;
    };
    // By resource (a backend path, or empty for the standard defaults file) and key: the last change.
    std::map<std::pair<std::string, std::string>, Setting> settings;
    // Resources whose next change a scripted answer may take.
    std::set<std::string> scriptedResources;
    // Disk faults injected so far, and whether one is in force.
    unsigned diskFaults = 0;
    bool diskFaulty = false;

    // The keys a second client in the same home wrote, and the first client's keys in the file then.
    std::map<std::string, boost::json::value> secondClientKeys;
    std::set<std::string> firstClientKeys;

    void record(const std::string& resource, const std::string& key, boost::json::value value,
                std::weak_ptr<platform::WebView> page = {}, std::string requestId = {})
    {
        const bool scripted = scriptedResources.erase(resource) > 0;
        settings.insert_or_assign(std::pair(resource, key),
                                  Setting{std::move(value), std::move(page), std::move(requestId), {}, scripted, diskFaulty, diskFaults});
    }
};

} // namespace nuvlo::simulation
