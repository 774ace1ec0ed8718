// What the person changed during a run, kept by the events that change it and read by the rules
// that check it landed where it is kept: the backend's record, the defaults file.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {
class WebView;
class Window;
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
        // The field the page's own state names it by, when the page shows it.
        std::string shownAs;
        // A scripted late read of the resource, its answer taken before this change, may land after it.
        bool staleReadPossible = false;
    };
    // By resource (a backend path, or empty for the standard defaults file) and key: the last change.
    std::map<std::pair<std::string, std::string>, Setting> settings;
    // Resources whose next change a scripted answer may take. A late answer's flag holds until the
    // answer is written, so every change made while it is out may be the one it answered; without
    // a flag the next change takes it.
    std::map<std::string, std::shared_ptr<std::atomic<bool>>> scriptedResources;
    // Resources a scripted late read was set for, its answer written when it was scripted.
    std::set<std::string> staleReadResources;
    // Disk faults injected so far, and whether one is in force.
    unsigned diskFaults = 0;
    bool diskFaulty = false;

    // The step under way, counted from one, and what it did.
    std::size_t step = 0;
    std::string did;
    // The meeting recording under way, and whether a step since its start could have ended it
    // (the person, its socket, its automatic end): a step that only lets time pass, types or
    // reads the history cannot.
    bool meetingRecording = false;
    bool meetingRecordingMayEnd = false;
    // The person's last start (true) or stop of voice mode, judged at the step it was made in,
    // whose own time lets the answers land.
    struct VoiceWish {
        bool start = false;
        std::size_t step = 0;
    };
    std::optional<VoiceWish> voiceWish;

    // The past meetings the person asked to delete, renamed while they showed, or resumed: the
    // only ones a discard, that name or a recording's audio may reach.
    std::set<std::string> meetingsDeleted;
    std::set<std::string> meetingsRenamed;
    std::set<std::string> meetingsResumed;

    // A writing-assistant window the person closed, with how many requests the backend and key
    // events the client had posted by then, until the next session starts.
    struct ClosedSession {
        std::size_t requests = 0;
        std::size_t keyEvents = 0;
    };
    std::optional<ClosedSession> closedAssistant;
    // A writing-assistant session the person ended (its window closed, or cancelled), watched
    // while anything still holds it: what it showed after the end, and the window and page it had.
    struct EndedAssistant {
        std::string how;
        std::size_t step = 0;
        std::shared_ptr<std::optional<std::string>> shownAfter = std::make_shared<std::optional<std::string>>();
        std::vector<runtime::Subscription> watches;
        std::weak_ptr<const void> session;
        std::weak_ptr<platform::Window> window;
        std::weak_ptr<platform::WebView> page;
    };
    std::vector<EndedAssistant> endedAssistants;

    // Automatic captures the backend asked for while the screen was locked, by request id, with
    // how many requests the backend had had by then; an id asked before while unlocked is not
    // judged (its earlier capture may answer late).
    std::map<std::string, std::size_t> capturesWhileLocked;
    std::set<std::string> capturesAsked;

    // The keys a second client in the same home wrote, and the first client's keys in the file then.
    std::map<std::string, boost::json::value> secondClientKeys;
    std::set<std::string> firstClientKeys;

    void record(const std::string& resource, const std::string& key, boost::json::value value,
                std::weak_ptr<platform::WebView> page = {}, std::string requestId = {}, std::string shownAs = {})
    {
        bool scripted = false;
        if (const auto found = scriptedResources.find(resource); found != scriptedResources.end()) {
            scripted = !found->second || found->second->load();
            if (!scripted || !found->second)
                scriptedResources.erase(found);
        }
        settings.insert_or_assign(std::pair(resource, key),
                                  Setting{std::move(value), std::move(page), std::move(requestId), {}, scripted, diskFaulty,
                                          diskFaults, std::move(shownAs), staleReadResources.contains(resource)});
    }
};

} // namespace nuvlo::simulation
