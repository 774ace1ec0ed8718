// The one application-wide WebSocket to the backend's event socket: it connects to the port the
// HTTP client uses, with the client's authorised opening request, pings every 30 s, reconnects on
// a capped back-off that never gives up, routes every incoming message by its type into
// handlers, events and notifications, and sends text frames for its callers. Main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/EventSocket/WebSocketEvent.h"

namespace nuvlo::net {
class WebSocketTask;
struct WebSocketMessage;
} // namespace nuvlo::net

namespace nuvlo {

class APIClient;
class AuthService;
struct MeetingCalendarEvent;
class WebSocketService_Transcription;
class WebSocketService_Conversation;
class WebSocketService_AgentTask;
class WebSocketService_ProviderKeys;

class WebSocketService : public std::enable_shared_from_this<WebSocketService> {
public:
    enum class WebSocketError { notConnected, initializationTimeout, connectionTimeout, invalidState };

    // What the service's operations throw for its own errors; transport errors pass unchanged.
    class Failure : public std::runtime_error {
    public:
        explicit Failure(WebSocketError error);
        WebSocketError error() const { return error_; }

    private:
        WebSocketError error_;
    };

    static constexpr runtime::Duration pingInterval = std::chrono::seconds(30);
    static constexpr std::string_view logContext = "websocket";

    // The account session whose stored token answers the backend's token request.
    using AccountSession = std::function<AuthService&()>;

    // Made with make_shared: tasks reach the service through weak references. Without an account
    // session the token request is answered with no token.
    explicit WebSocketService(APIClient& client, AccountSession accountSession = {});
    ~WebSocketService();
    WebSocketService(const WebSocketService&) = delete;
    WebSocketService& operator=(const WebSocketService&) = delete;

    // The process's service on the shared client and account session, made on first use without connecting.
    static WebSocketService& shared();

    // Opens a connection unless one exists or a reconnect waits.
    void connect();
    // One text frame when connected; otherwise dropped with a line on standard output.
    void sendMessage(std::string text, bool forMeeting = false);
    // One text frame whenever a socket task exists, connected or not.
    void sendOnOpenSocket(std::string text);
    // Tears the connection down and schedules the reconnect (at most one waits).
    void handleDisconnect();
    // Pings the current task and waits for the pong; throws notConnected without a task.
    boost::asio::awaitable<void> sendPing();

    // The wait before the reconnect after `attempt` earlier ones: 1, 2, 4, 8, 16, then 30 s.
    static runtime::Duration reconnectDelay(std::int64_t attempt);

    APIClient& client() { return client_; }
    const std::shared_ptr<net::WebSocketTask>& webSocket() const { return webSocket_; }
    bool isReconnecting() const { return isReconnecting_; }

    runtime::EventSubject<WebSocketEvent> eventSubject;
    runtime::Observable<bool> isConnected{false};
    runtime::Observable<std::string> transcribedText;
    // The dictation channel's chunk registry, keyed by chunk id; written and cleared together.
    std::map<std::string, std::string> audioChunks;
    std::map<std::string, std::optional<std::string>> audioChunkApplications;
    std::map<std::string, runtime::WallTime> audioChunkTimestamps;
    // Called each time the current socket task closes.
    std::function<void()> onClose;
    // Whether the application is shutting the backend down; a normal close is then not reconnected.
    std::function<bool()> isBackendShuttingDown;

    WebSocketService_Transcription& transcription();
    WebSocketService_Conversation& conversation();
    WebSocketService_AgentTask& agentTask();
    WebSocketService_ProviderKeys& providerKeys();

    // One frame as the socket received it: a text is decoded and routed, anything else ignored.
    void handleFrame(const net::WebSocketMessage& frame);
    // Routes one decoded message by "event_type", else "type", else to the catch-all route.
    void route(const boost::json::object& message);
    // The kinds route() hands to a handler of their own, by the field it reads them from, sorted.
    static std::vector<std::string> kindsRoutedByEventType();
    static std::vector<std::string> kindsRoutedByType();

    // The backend's questions, answered on the socket.
    void handleAuthTokenRequest(const boost::json::object& message);
    void handleOperationStateQuery(const boost::json::object& message);
    void handleWidgetStateQuery(const boost::json::object& message);

    struct WidgetState {
        bool canAcceptAgentTask = false;
        bool isProcessing = false;
        bool hasCompletedResult = false;
        std::optional<std::string> rootTaskId;
    };
    // Whether an agent task may start now: no other feature records, no dictation or writing
    // assistant listens.
    static bool checkCanAcceptAgentTask();
    static WidgetState getWidgetState();

    void handleAppearanceUpdated(const boost::json::object& message);
    void handleActivityCaptureUpdated();

    // The meeting probes: each returns at once; the probe and its POSTed answer follow in a task.
    void handleAudioActivityProbe(const boost::json::object& message);
    void handleMeetingCalendarProbe(const boost::json::object& message);
    // An event as the probe answers carry it: optional keys only when present, no empty calendar name.
    static boost::json::object meetingEventDictionary(const MeetingCalendarEvent& event);
    // Opens a window of the application's own when the command passes the checks; reported by a POST.
    void handleNativeCommand(const boost::json::object& message);

    // Starts `task` in the service's scope; it reaches the service through `weak_from_this()`.
    void spawn(std::string name, boost::asio::awaitable<void> task);

private:
    using Task = std::shared_ptr<net::WebSocketTask>;

    static boost::asio::awaitable<void> runConnection(std::weak_ptr<WebSocketService> weak, Task task);
    static boost::asio::awaitable<void> pingLoop(std::weak_ptr<WebSocketService> weak);
    static boost::asio::awaitable<void> reconnectAfterDelay(std::weak_ptr<WebSocketService> weak,
                                                            runtime::Duration delay);
    static boost::asio::awaitable<void> sendText(Task task, std::string text, std::string failurePrefix);

    void didOpen(const Task& task);
    // A receive failure of `task`: the close callback for close frames, then the error handler.
    void didFail(const Task& task, const std::exception_ptr& error);
    void didClose(int code);
    void startPingTimer();
    void stopPingTimer();
    void scheduleReconnect();
    void publishMessageEvent(WebSocketEvent::Kind kind, const boost::json::object& message);
    void postNotification(std::string_view name, const boost::json::object& message);
    bool routeByEventType(std::string_view eventType, const boost::json::object& message);
    bool routeByType(std::string_view type, const boost::json::object& message);
    void routeToCatchAll(const boost::json::object& message);
    friend class WebSocketService_GenericHandlers;
    friend struct WebSocketServiceRoutes;

    APIClient& client_;
    AccountSession accountSession_;
    Task webSocket_;
    bool isReconnecting_ = false;
    std::optional<runtime::TaskId> reconnectTask_;
    std::optional<runtime::TaskId> pingTimer_;
    std::int64_t reconnectAttempt_ = 0;
    std::unique_ptr<WebSocketService_Transcription> transcription_;
    std::unique_ptr<WebSocketService_Conversation> conversation_;
    std::unique_ptr<WebSocketService_AgentTask> agentTask_;
    std::unique_ptr<WebSocketService_ProviderKeys> providerKeys_;
    runtime::TaskScope tasks_{"WebSocketService"};
};

} // namespace nuvlo
