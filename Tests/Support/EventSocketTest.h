// The event socket against the stand-in backend's /ws on 127.0.0.1, in virtual time, with a
// headless platform whose standard output, notifications, session and screenshots tests read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/BackendClientTest.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::testing {

class EventSocketTest : public BackendClientTest {
protected:
    EventSocketTest();
    ~EventSocketTest() override;

    // The client on the stand-in's port (from the port file), and the service over it.
    WebSocketService& service();
    // Connects and waits until the socket is open.
    void connect();
    // Runs the main executor, with real I/O, until `done` holds; virtual time stays.
    void waitFor(const std::function<bool()>& done);

    // Sends a text frame from the backend and waits until the service has routed it.
    void receive(const std::string& frame);
    void receive(const boost::json::object& message);
    // Waits until everything the service has sent so far has reached the backend: writes leave in
    // call order, so a marker sent now arrives after them. Frame lists leave the marker out.
    void flushOutgoing();
    // The data frames the backend received on its latest socket, as text.
    std::vector<std::string> framesReceived() const;
    std::vector<RecordedFrame> rawFramesReceived() const;

    // Standard output, line by line.
    std::vector<std::string> printedLines() const;
    std::size_t printedCount(const std::string& line) const;
    // Log entries of the "websocket" context.
    std::vector<DevLogEntry> socketLog() const;
    // Every log entry since the test began, whatever its context.
    std::vector<DevLogEntry> allLog() const;

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::vector<WebSocketEvent> events;
    // The account session the service answers token requests from, when set before it is made.
    WebSocketService::AccountSession accountSession;

private:
    std::shared_ptr<WebSocketService> service_;
    runtime::Subscription eventTap_;
    runtime::Subscription logTap_;
    std::vector<DevLogEntry> log_;
    mutable std::mutex logMutex_;
};

} // namespace nuvlo::testing
