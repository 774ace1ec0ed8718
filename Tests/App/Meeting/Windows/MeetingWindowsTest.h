// The meeting session and its pages on the headless platform against the stand-in: the fixture's
// recorder is the first session's view model, later sessions get fresh ones; the loading steps
// are noted (the history can be held); pages are played through their headless web views from a
// resource folder of the test's own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "../Recorder/LiveRecorderTest.h"
#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPageAttachment.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Services/MeetingDetection/DetectedMeetingInfo.h"

namespace nuvlo {
class WebSocketService;
}

namespace nuvlo::testing {

class MeetingWindowsTest : public LiveRecorderTest {
protected:
    // A page of the session hosted as a window would host it, loaded.
    struct AttachedPage {
        std::shared_ptr<meeting::MeetingAssistantWebView> view;
        std::shared_ptr<platform::headless::HeadlessWebView> web;
        std::unique_ptr<meeting::MeetingPageAttachment> attachment;
    };

    MeetingWindowsTest();
    ~MeetingWindowsTest() override;

    static DetectedMeetingInfo detected(std::string_view meeting);
    // Writes an empty page below the meeting asset folder.
    void writeMeetingPage(const std::string& entry) const;
    std::string meetingAssetPath(const std::string& entry) const;
    std::shared_ptr<platform::headless::HeadlessWebView> lastWebView() const;
    AttachedPage openAttachedPage(const std::string& entry = meeting::MeetingAssistantWebView::meetingEntry);
    // `view`'s page posts `body` on "meetingBridge" from `entry` under the asset folder.
    void postFromPage(platform::headless::HeadlessWebView& view, boost::json::value body,
                      const std::string& entry = "src/entries/meeting-assistant.html", bool mainFrame = true);
    // The events delivered to the page so far, each completed, as their "type" texts, with
    // "validationError:<code>" for a refusal; other calls but the levels as their scripts.
    std::vector<std::string> pageEvents(platform::headless::HeadlessWebView& view);
    // Only the refusals among them, as "<code>".
    std::vector<std::string> pageRefusals(platform::headless::HeadlessWebView& view);
    // The arguments of the page calls so far but the levels, each completed, with "script".
    std::vector<boost::json::object> pageEventBodies(platform::headless::HeadlessWebView& view);
    // The first event of `type` among them.
    std::optional<boost::json::object> pageEvent(platform::headless::HeadlessWebView& view, std::string_view type);

    // Remakes the coordinator before any session, its proposal stores working through the
    // fixture's client and an event socket of their own rather than the process's.
    void useFixtureProposalStores();

    std::shared_ptr<meeting::MeetingSessionCoordinator> coordinator;
    std::shared_ptr<WebSocketService> proposalEvents;
    std::vector<std::shared_ptr<meeting::LiveTranscriptionViewModel>> made;
    std::vector<std::string> steps;
    bool holdHistory = false;
    std::shared_ptr<runtime::AsyncStream<bool>::Continuation> historyGate;

private:
    meeting::MeetingSessionCoordinator::ViewModelFactory sessionViewModels();
    meeting::MeetingSessionInitializationOperations notedOperations();
};

} // namespace nuvlo::testing
