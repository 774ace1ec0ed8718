// A real HTTP + WebSocket server on 127.0.0.1 (ephemeral port) on its own thread, scripted route
// by route by tests, which read back every request and frame it received. Scripted delays wait
// on the given clock, so they run in virtual time under a test's runtime.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Network/HttpHeaders.h"
#include "Platform/Runtime/Clock.h"
#include "Support/StandInBackend/ScriptedAnswer.h"

namespace nuvlo::testing {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query
    std::string path;
    net::HttpHeaders headers;
    std::string body;
    std::string raw;  // the bytes as they came
    // The segments a path template's "{name}" pieces matched, percent-decoded.
    std::map<std::string, std::string> parameters;
};

struct ScriptedFrame {
    bool binary = false;
    std::string data;
    runtime::Duration delay{};  // waited before the frame is sent
    // `data` goes out as it is, in one write: hand-made frames, or a frame that stops halfway.
    bool raw = false;
};

struct RecordedFrame {
    bool binary = false;
    std::string data;
};

struct WebSocketScript {
    std::vector<ScriptedFrame> frames;  // sent after the upgrade, in order
    std::optional<int> closeCode;       // after the frames: a close frame with this code
    std::string closeReason;            // and this reason, raw bytes (UTF-8 or not)
    bool dropAfterFrames = false;       // after the frames: the TCP connection dropped, no close frame
    bool echo = true;                   // every data frame received is sent back (without `onFrame`)
    // A peer that answers: called on the stand-in's thread for every data frame received; the
    // frames it returns are sent back in order, each after its delay.
    std::function<std::vector<ScriptedFrame>(const RecordedFrame&)> onFrame;
    // What a connection's own peer does with one data frame it received.
    struct PeerAnswer {
        std::vector<ScriptedFrame> frames;  // sent back in order, each after its delay
        bool stopReading = false;           // nothing more is read; the connection stays open
        bool drop = false;                  // after the frames (sent at once) the TCP connection drops
    };
    using ConnectionPeer = std::function<PeerAnswer(const RecordedFrame&)>;
    // A peer with state of its own per connection, made on the stand-in's thread at each upgrade
    // from its request; it answers in place of `onFrame`.
    std::function<ConnectionPeer(const RecordedRequest&)> connectionPeer;
    std::string protocol;               // chosen when the client offers it
    int rejectStatus = 0;               // answers the upgrade with this HTTP status instead
    bool silent = false;                // after the upgrade reads nothing: no pong, no close answer
    runtime::Duration acceptAfter{};    // the upgrade is answered this long after it arrived
};

struct RecordedSocket {
    RecordedRequest upgrade;
    std::vector<RecordedFrame> frames;
    int pings = 0;
    std::optional<int> closeCode;  // of the client's close frame
    bool open = true;
};

class StandInBackend {
public:
    // An answer computed from the request, on the stand-in's thread; it must not block.
    using Handler = std::function<ScriptedAnswer(const RecordedRequest&)>;

    // The clock defaults to the current runtime's.
    explicit StandInBackend(std::shared_ptr<runtime::Clock> clock = {});
    ~StandInBackend();
    StandInBackend(const StandInBackend&) = delete;
    StandInBackend& operator=(const StandInBackend&) = delete;

    std::uint16_t port() const;
    std::string url(std::string_view path = "") const;    // http://127.0.0.1:<port><path>
    std::string wsURL(std::string_view path = "") const;  // ws://127.0.0.1:<port><path>

    // Routes: `path` is a path or a template whose "{name}" pieces match one segment each
    // ("/meetings/{id}/analyses/{analysis}"). An empty method matches any. A plain path wins over
    // a template; among templates the first scripted wins. Scripting a route again replaces it.
    // Answers in order, one per request; the last one repeats.
    void script(std::string method, std::string path, std::vector<ScriptedAnswer> answers);
    // Answers in order, one per request, each once; then the route is gone and the stand-in's
    // own routes answer again (those of serveBackendRoutes, or none).
    void scriptOnce(std::string method, std::string path, std::vector<ScriptedAnswer> answers);
    // Every request answered by `handler`, which sees the recorded request with its parameters.
    void handle(std::string method, std::string path, Handler handler);
    // Every request that neither a route nor the start-up routes answer, in place of 404.
    void answerUnmatched(Handler handler);
    // A page at one of `origins` may call `path` (a path or template): an OPTIONS preflight is
    // answered 204 with the CORS headers, and the route's answers name the origin. A page loaded
    // from a file sends the origin "null".
    void allowCrossOrigin(std::string path, std::vector<std::string> origins = {"null"});
    void scriptWebSocket(std::string path, WebSocketScript script);

    // The start-up routes of the backend: /health, /shutdown (calls `onShutdown` once answered),
    // /api/v1/startup/status, the settings resources under /settings/, an empty dictation
    // history (list and search) and /ws. Scripted routes take precedence.
    void serveBackendRoutes(std::function<void()> onShutdown = {});
    // A settings resource as the backend holds it (a JSON object): GET answers
    // {"status":"success","settings":…}; PUT merges the body's members into it (for
    // "/settings/hotkeys" it replaces the table) and answers
    // {"status":"success","updated_settings":…,"message":"Settings updated successfully"}.
    // Needs serveBackendRoutes first.
    void seedSettings(const std::string& path, const std::string& json);
    // The resource as it is now (compact JSON), or nothing when it was never seeded or written.
    std::optional<std::string> settings(const std::string& path) const;

    // Keeps only the last `limit` requests, sockets, frames of each socket and connections' bytes, so a long run
    // does not grow; requestCount() still counts every request.
    void keepRecentRecords(std::size_t limit);
    std::vector<RecordedRequest> requests() const;
    // The requests for `path` (without the query), in order.
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    std::size_t requestCount() const;
    // Per connection, in the order accepted: every byte it sent before any WebSocket took it
    // over, whether or not that parsed as a request. A connection that sent nothing has "".
    std::vector<std::string> receivedBytes() const;
    std::vector<RecordedSocket> sockets() const;
    std::size_t connectionCount() const;
    // Scripted waits (delays, gaps between pieces and frames, hangs) now waiting on the clock.
    std::size_t pendingDelays() const;
    // Hanging or piecewise answers cut short because the client closed the connection.
    std::size_t droppedByClient() const;

    // Sends a frame on, or closes, every open WebSocket.
    void sendToSockets(ScriptedFrame frame);
    void closeSockets(int code, std::string reason = {});
    // Closes every open connection, HTTP or WebSocket, at once: no answer, no close frame.
    // Returns once they are closed.
    void dropConnections();
    // New connections are refused until resumeListening(), which listens on the same port
    // again (nobody else can take it meanwhile); open connections go on. Both return once done.
    void stopListening();
    void resumeListening();

    struct Impl;  // the server's state, on its own thread

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace nuvlo::testing
