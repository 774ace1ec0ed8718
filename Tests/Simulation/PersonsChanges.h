// What the person changed during a run, kept by the events that change it and read by the rules
// that check it landed where it is kept: the backend's record, the defaults file.
#pragma once

#include <atomic>
#include <cstdint>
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
} // namespace nuvlo::platform

namespace nuvlo::simulation {

// The connections-and-models area's record (defined in its file).
struct ConnectionsAndModelsRecord;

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
        // The field the page's own state names it by, when the page shows it, and the page object
        // its pane's events go to (several panes share one page, and some share field names).
        std::string shownAs;
        std::string pageObject;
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
    // The voice sockets the backend had when the person last stopped voice mode, by their place
    // among the backend's sockets, with how many frames each had had by then.
    std::map<std::size_t, std::size_t> voiceFramesAtStop;
    // The step in which the person let go of a held push-to-talk that began a dictation (or a
    // lock hid its key-up), judged at that step.
    std::size_t pushToTalkLetGoAt = 0;

    // The past meetings the person asked to delete, renamed while they showed, or resumed: the
    // only ones a discard, that name or a recording's audio may reach.
    std::set<std::string> meetingsDeleted;
    std::set<std::string> meetingsRenamed;
    std::set<std::string> meetingsResumed;
    // Whether the microphone was on when the meeting recording under way was admitted.
    std::optional<bool> meetingStartMicrophone;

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

    // The fields of one record the person last chose in a step where several of its writers were
    // under way at once, answered late: judged at that step's end, once every write was answered.
    struct RecordWish {
        std::string resource;
        std::map<std::string, boost::json::value> fields;
        std::size_t step = 0;
    };
    std::optional<RecordWish> recordWish;

    // The keys a second client in the same home wrote, and the first client's keys in the file then.
    std::map<std::string, boost::json::value> secondClientKeys;
    std::set<std::string> firstClientKeys;

    // Detected meetings: the audio objects of the meeting applications the system runs now, the
    // prompts the backend sent while a recording or a detected launch held every prompt back, and
    // the join links of detected meetings that are no web or call link.
    std::map<std::string, std::uint32_t> meetingApps;
    std::set<std::string> promptsHeldBack;
    std::set<std::string> hostileJoinLinks;
    // Agent tasks the person submitted in the step under way (a capture's or a follow-up's), each
    // to be sent to the backend or told failed on the result page that shows it by the step's end.
    struct SubmittedTask {
        std::string id;
        std::weak_ptr<platform::WebView> page;
        std::size_t step = 0;
    };
    std::vector<SubmittedTask> submittedTasks;
    // A task the person asked the result widget to show, to be on screen at the end of its step.
    struct AskedTask {
        std::string id;
        std::size_t step = 0;
    };
    std::optional<AskedTask> askedTask;
    // Windows the person or their page closed, each to be closed by the end of its step.
    struct ClosedWindow {
        std::weak_ptr<platform::Window> window;
        std::size_t step = 0;
    };
    std::vector<ClosedWindow> windowsClosed;
    // What the person asked of keys, sign-ins and downloads, and the backend's side of them.
    std::shared_ptr<ConnectionsAndModelsRecord> connectionsAndModels;
    // Rules an event saw broken in the middle of its step, by name, with what broke.
    std::map<std::string, std::string> brokenMidStep;

    void record(const std::string& resource, const std::string& key, boost::json::value value,
                std::weak_ptr<platform::WebView> page = {}, std::string requestId = {}, std::string shownAs = {},
                std::string pageObject = {})
    {
        bool scripted = false;
        if (const auto found = scriptedResources.find(resource); found != scriptedResources.end()) {
            scripted = !found->second || found->second->load();
            if (!scripted || !found->second)
                scriptedResources.erase(found);
        }
        settings.insert_or_assign(std::pair(resource, key),
                                  Setting{std::move(value), std::move(page), std::move(requestId), {}, scripted, diskFaulty,
                                          diskFaults, std::move(shownAs), std::move(pageObject),
                                          staleReadResources.contains(resource)});
    }
};

} // namespace nuvlo::simulation
