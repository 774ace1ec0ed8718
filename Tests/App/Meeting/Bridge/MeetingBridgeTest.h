// The bridge publisher over a real recorder on the headless platform and the stand-in backend,
// with pages that record what their sinks receive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "../Recorder/LiveRecorderTest.h"
#include "App/Meeting/Bridge/MeetingBridgePublisher.h"
#include "Services/EventSocket/WebSocketService.h"

namespace nuvlo::testing {

class MeetingBridgeTest : public LiveRecorderTest {
protected:
    // What one attached page received, in order: events and level payloads side by side.
    struct Page {
        meeting::MeetingPresentationToken token;
        std::vector<meeting::MeetingBridgeEvent> events;
        std::vector<meeting::MeetingMeterPayload> meters;
        // "event:<type>@<revision>" and "meter" in arrival order.
        std::vector<std::string> arrivals;

        std::vector<std::string> types() const;
        void clear();
    };

    ~MeetingBridgeTest() override;

    // Made on first use over model(); the first level payload after creation is drained.
    meeting::MeetingBridgePublisher& publisher();
    // Drops the publisher as the session's end does.
    void dropPublisher();
    std::shared_ptr<Page> attach();
    void detach(const Page& page);
    // Runs the main executor until nothing is left; virtual time stands.
    void drain() { env.runUntilIdle(); }
    WebSocketService& events();

    static boost::json::object encoded(const meeting::MeetingBridgeEvent& event);

private:
    std::shared_ptr<meeting::MeetingBridgePublisher> publisher_;
    std::vector<std::shared_ptr<Page>> pages_;
    std::shared_ptr<WebSocketService> events_;
};

} // namespace nuvlo::testing
