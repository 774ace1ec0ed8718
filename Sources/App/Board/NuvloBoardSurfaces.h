// The board's tabs whose content lives elsewhere: agent-task results and meetings laid over the
// board's web view when their own windows are not up, and the conversation, which the board page
// shows itself and marks unavailable while the conversation widget is on screen. Also the agent
// task chosen on the home tab, delivered once the agent-task surface can show it. Belongs to one
// board web view; main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>

#include "App/AgentTaskResult/AgentTaskResultEmbeddedHost.h"

namespace nuvlo::platform {
class View;
struct DraggingInfo;
} // namespace nuvlo::platform

namespace nuvlo::meeting {
class MeetingSessionCoordinator;
}

namespace nuvlo {

class MeetingAssistantEmbeddedHost;
class NuvloBoardWebView;

class NuvloBoardSurfaces {
public:
    using MeetingSessionCoordinatorProvider = std::function<std::shared_ptr<meeting::MeetingSessionCoordinator>()>;

    explicit NuvloBoardSurfaces(NuvloBoardWebView& board);
    ~NuvloBoardSurfaces();

    // The surface messages; false for any other type.
    bool handle(std::string_view type, const boost::json::object& body);

    void activateAgentTasksSurface();
    void deactivateAgentTasksSurface();
    void reconcileAgentTasksEmbedding();
    void activateMeetingsSurface();
    void deactivateMeetingsSurface();
    void reconcileMeetingsEmbedding();
    void activateConversationSurface();
    void deactivateConversationSurface();
    void emitBoardConversationAvailability();
    void showAgentTaskFromHome(const std::string& agentTaskId);
    void deliverPendingHomeAgentTaskIfPossible();
    // The agent-task, conversation and meetings surfaces, in that order.
    void tearDown();

    // The embedded web view under a drag in progress; none for the board page.
    std::shared_ptr<platform::View> embeddedDragDestination(const platform::DraggingInfo& info) const;

    // Insets from the top and leading edges for the hosts made from now on.
    double topInset() const;
    double leadingInset() const;

    // By default the window coordinator's one session coordinator, made on first use.
    MeetingSessionCoordinatorProvider meetingSessionCoordinatorProvider;
    static std::shared_ptr<meeting::MeetingSessionCoordinator> defaultMeetingSessionCoordinator();

    const std::shared_ptr<AgentTaskResultEmbeddedHost>& agentTaskResultEmbeddedHost() const { return agentTaskHost_; }
    const std::shared_ptr<MeetingAssistantEmbeddedHost>& meetingAssistantEmbeddedHost() const { return meetingHost_; }
    const std::optional<std::string>& pendingHomeAgentTaskId() const { return pendingHomeAgentTaskId_; }
    bool isAgentTasksSurfaceActive() const { return isAgentTasksSurfaceActive_; }
    bool isMeetingsSurfaceActive() const { return isMeetingsSurfaceActive_; }
    bool isConversationSurfaceActive() const { return isConversationSurfaceActive_; }

private:
    void emitAvailability(const char* event, const char* availability);
    void emitWidgetLaunchFailed(const std::string& reason, const std::string& message);
    void dropAgentTaskHost();
    void dropMeetingHost();
    std::function<void()> weakly(void (NuvloBoardSurfaces::*action)());

    NuvloBoardWebView& board_;
    std::string presentationObserverID_;
    std::string meetingsPresentationObserverID_;
    std::string conversationPresentationObserverID_;
    std::shared_ptr<AgentTaskResultEmbeddedHost> agentTaskHost_;
    std::shared_ptr<MeetingAssistantEmbeddedHost> meetingHost_;
    std::optional<std::string> pendingHomeAgentTaskId_;
    std::optional<double> measuredContentLeft_;
    std::optional<double> measuredContentTop_;
    bool isAgentTasksSurfaceActive_ = false;
    bool isMeetingsSurfaceActive_ = false;
    bool isConversationSurfaceActive_ = false;
};

} // namespace nuvlo
