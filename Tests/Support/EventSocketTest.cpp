#include "Support/EventSocketTest.h"

#include <boost/algorithm/string/split.hpp>

#include "App/Wiring/ServiceWiring.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/TestBundle.h"

namespace nuvlo::testing {

namespace {

std::unique_ptr<platform::headless::HeadlessPlatform> makePlatform(const std::filesystem::path& home)
{
    return std::make_unique<platform::headless::HeadlessPlatform>(
        testBundle(home),
        platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.string()}}),
        std::make_shared<platform::headless::CapturedOutputStream>());
}

} // namespace

EventSocketTest::EventSocketTest()
    : platform(makePlatform(home.path()))
{
    platform::installEnvironment(platform->environment());
    // The application's own windows, as its launch installs them; a test may install others.
    ServiceWiring::install(client());
    logTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        std::lock_guard lock(logMutex_);
        log_.push_back(entry);
    });
}

EventSocketTest::~EventSocketTest()
{
    eventTap_ = {};
    service_.reset();
    ServiceWiring::remove();
    env.resetPlatformEnvironment();
    logTap_ = {};
    env.runUntilIdle();
}

WebSocketService& EventSocketTest::service()
{
    if (!service_) {
        auto refresh = std::make_shared<StartedTask<void>>(client().updatePortAndCheckStatus());
        waitFor([&] { return refresh->done(); });
        service_ = std::make_shared<WebSocketService>(client(), accountSession);
        eventTap_ = service_->eventSubject.subscribe([this](const WebSocketEvent& event) { events.push_back(event); });
    }
    return *service_;
}

void EventSocketTest::connect()
{
    service().connect();
    waitFor([&] { return service().isConnected.get() && backend->sockets().size() > 0; });
    // The stand-in takes frames for a socket once it reads from it: a frame that came back shows it does.
    flushOutgoing();
}

void EventSocketTest::waitFor(const std::function<bool()>& done)
{
    ASSERT_TRUE(env.runUntil(done)) << "the condition never held";
}

void EventSocketTest::receive(const std::string& frame)
{
    const auto before = events.size();
    backend->sendToSockets({false, frame, {}});
    // The frame has been routed once the marker that follows it has been.
    service();
    backend->sendToSockets({false, R"({"event_type":"agent_task_progress","marker":true})", {}});
    waitFor([&] {
        for (auto i = before; i < events.size(); ++i)
            if (auto* message = events[i].message(); message && message->contains("marker"))
                return true;
        return false;
    });
    for (auto i = before; i < events.size(); ++i)
        if (auto* message = events[i].message(); message && message->contains("marker")) {
            events.erase(events.begin() + std::ptrdiff_t(i));
            break;
        }
}

void EventSocketTest::receive(const boost::json::object& message) { receive(json::write(message)); }

namespace {
constexpr std::string_view outgoingMarker = "outgoing-marker";
}

void EventSocketTest::flushOutgoing()
{
    const auto countMarkers = [&] {
        const auto sockets = backend->sockets();
        if (sockets.empty())
            return std::ptrdiff_t(0);
        return std::count_if(sockets.back().frames.begin(), sockets.back().frames.end(),
                             [](const RecordedFrame& frame) { return frame.data == outgoingMarker; });
    };
    const auto before = countMarkers();
    service().sendMessage(std::string(outgoingMarker));
    waitFor([&] { return countMarkers() > before; });
}

std::vector<RecordedFrame> EventSocketTest::rawFramesReceived() const
{
    const auto sockets = backend->sockets();
    std::vector<RecordedFrame> frames;
    if (!sockets.empty())
        std::copy_if(sockets.back().frames.begin(), sockets.back().frames.end(), std::back_inserter(frames),
                     [](const RecordedFrame& frame) { return frame.data != outgoingMarker; });
    return frames;
}

std::vector<std::string> EventSocketTest::framesReceived() const
{
    std::vector<std::string> texts;
    for (const auto& frame : rawFramesReceived())
        texts.push_back(frame.data);
    return texts;
}

std::vector<std::string> EventSocketTest::printedLines() const
{
    std::vector<std::string> lines;
    const auto text = platform->processInfo->capturedOutput()->text();
    boost::algorithm::split(lines, text, [](char c) { return c == '\n'; });
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::size_t EventSocketTest::printedCount(const std::string& line) const
{
    const auto lines = printedLines();
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

std::vector<DevLogEntry> EventSocketTest::socketLog() const
{
    std::lock_guard lock(logMutex_);
    std::vector<DevLogEntry> entries;
    for (const auto& entry : log_)
        if (entry.context == WebSocketService::logContext)
            entries.push_back(entry);
    return entries;
}

std::vector<DevLogEntry> EventSocketTest::allLog() const
{
    std::lock_guard lock(logMutex_);
    return log_;
}

} // namespace nuvlo::testing
