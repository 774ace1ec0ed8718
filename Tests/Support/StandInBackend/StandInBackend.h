// A real HTTP + WebSocket server on 127.0.0.1 (ephemeral port) on its own thread, scripted route
// by route by tests, which read back every request and frame it received. Scripted delays wait
// on the given clock, so they run in virtual time under a test's runtime.
#pragma once

#include <cstdint>
#include <functional>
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
};

struct ScriptedFrame {
    bool binary = false;
    std::string data;
    runtime::Duration delay{};  // waited before the frame is sent
};

struct WebSocketScript {
    std::vector<ScriptedFrame> frames;  // sent after the upgrade, in order
    std::optional<int> closeCode;       // after the frames: a close frame with this code
    bool dropAfterFrames = false;       // after the frames: the TCP connection dropped, no close frame
    bool echo = true;                   // every data frame received is sent back
    std::string protocol;               // chosen when the client offers it
    int rejectStatus = 0;               // answers the upgrade with this HTTP status instead
    bool silent = false;                // after the upgrade reads nothing: no pong, no close answer
};

struct RecordedFrame {
    bool binary = false;
    std::string data;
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
    // The clock defaults to the current runtime's.
    explicit StandInBackend(std::shared_ptr<runtime::Clock> clock = {});
    ~StandInBackend();
    StandInBackend(const StandInBackend&) = delete;
    StandInBackend& operator=(const StandInBackend&) = delete;

    std::uint16_t port() const;
    std::string url(std::string_view path = "") const;    // http://127.0.0.1:<port><path>
    std::string wsURL(std::string_view path = "") const;  // ws://127.0.0.1:<port><path>

    // Answers in order, one per request; the last one repeats. An empty method matches any.
    void script(std::string method, std::string path, std::vector<ScriptedAnswer> answers);
    void scriptWebSocket(std::string path, WebSocketScript script);
    // The start-up routes of the backend: /health, /shutdown (calls `onShutdown` once answered),
    // /api/v1/startup/status, GET and PUT of /settings/... kept in memory, and /ws. Scripted
    // routes take precedence.
    void serveBackendRoutes(std::function<void()> onShutdown = {});

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    std::vector<RecordedSocket> sockets() const;
    std::size_t connectionCount() const;
    // Scripted waits (delays, gaps between pieces and frames, hangs) now waiting on the clock.
    std::size_t pendingDelays() const;
    // Hanging or piecewise answers cut short because the client closed the connection.
    std::size_t droppedByClient() const;

    // Sends a frame on, or closes, every open WebSocket.
    void sendToSockets(ScriptedFrame frame);
    void closeSockets(int code);

    struct Impl;  // the server's state, on its own thread

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace nuvlo::testing
