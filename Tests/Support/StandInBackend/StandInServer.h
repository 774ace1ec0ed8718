// The stand-in backend's state, shared by its parts: the routes and records (under `mutex`), and
// the server thread's own (listening, open connections, waits). Private to the stand-in.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "Support/ReservedLoopbackPort.h"
#include "Support/StandInBackend/BackendRoutes.h"
#include "Support/StandInBackend/RouteTable.h"
#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

// The completion token of the stand-in's socket calls: an error comes back with the result.
inline constexpr auto tuple = boost::asio::as_tuple(boost::asio::use_awaitable);

struct SocketSession;

struct Pause {
    boost::asio::cancellation_signal signal;
};

// Set while an answer waits, so a client that goes away ends the wait at once.
struct PeerWatch {
    bool gone = false;
    std::weak_ptr<Pause> pause;
};

struct StandInBackend::Impl {
    explicit Impl(std::shared_ptr<runtime::Clock> clock);

    std::shared_ptr<runtime::Clock> clock;
    boost::asio::io_context context{1};
    // Keeps the thread running while nothing listens (stopListening).
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> running{context.get_executor()};
    boost::asio::ip::tcp::acceptor acceptor{context};
    // The port stays the stand-in's while it does not listen: freed, another process (a parallel
    // copy's stand-in, or a connection's local port) could take it, answer in its place and make
    // the resumed listening fail.
    ReservedLoopbackPort reservedPort{true};
    std::uint16_t port = reservedPort.port();
    std::thread thread;
    std::atomic<std::size_t> pending{0};

    // Guarded by `mutex`.
    mutable std::mutex mutex;
    RouteTable routes;
    // What no route and no backend route answers; 404 "Not Found" when unset.
    StandInBackend::Handler unmatched;
    std::map<std::string, WebSocketScript> socketScripts;
    std::unique_ptr<BackendRoutes> backend;
    std::size_t recordLimit = 0;  // none
    std::deque<RecordedRequest> requests;
    std::size_t requestTotal = 0;
    std::deque<RecordedSocket> sockets;
    std::size_t firstSocket = 0;  // the index of sockets.front() among all sockets
    std::size_t connections = 0;
    std::size_t dropped = 0;
    // Per connection accepted, every byte its HTTP side read, whether it parsed or not.
    std::deque<std::string> received;
    std::size_t firstReceived = 0;  // the index of received.front() among all connections

    // The server thread's own.
    std::set<std::shared_ptr<Pause>> pauses;
    std::vector<std::weak_ptr<SocketSession>> sessions;
    std::vector<std::shared_ptr<SocketSession>> silentSessions;  // held open without a reader
    std::map<std::size_t, std::function<void()>> closers;  // of every open connection
    std::size_t nextConnection = 0;

    // Runs `work` on the server thread and returns once it ran.
    void onServerThread(const std::function<void()>& work);
    void listen();
    void stop();

    ScriptedAnswer answerFor(RecordedRequest& request);
    std::optional<WebSocketScript> socketScriptFor(const std::string& path) const;
    void record(RecordedRequest request);
    // The socket's index among all sockets, for the changes below.
    std::size_t recordSocket(RecordedSocket socket);
    void changeSocket(std::size_t index, const std::function<void(RecordedSocket&)>& change);
    void recordFrame(std::size_t index, RecordedFrame frame);
    void countDropped();
    // A new connection's record of the bytes it receives; its index for `receive`.
    std::size_t openReceipt();
    void receive(std::size_t receipt, std::string_view bytes);
    // Closing a connection without a word: kept from its start to its end.
    std::size_t openConnection(std::function<void()> close);
    void connectionEnded(std::size_t id);

    // True when the time passed, false when the client went away or the stand-in stopped.
    boost::asio::awaitable<bool> pauseFor(runtime::Duration duration, std::shared_ptr<PeerWatch> watch);
};

// HTTP: accepts connections and serves their requests until the acceptor closes.
boost::asio::awaitable<void> acceptLoop(StandInBackend::Impl* impl);
// WebSocket, on the server thread: a frame sent on, or a close frame on, every open socket.
void sendToEverySocket(StandInBackend::Impl& impl, ScriptedFrame frame);
void closeEverySocket(StandInBackend::Impl& impl, int code, const std::string& reason);

} // namespace nuvlo::testing
