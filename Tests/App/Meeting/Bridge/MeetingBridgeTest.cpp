#include "MeetingBridgeTest.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo::testing {

std::vector<std::string> MeetingBridgeTest::Page::types() const
{
    std::vector<std::string> found;
    for (const auto& event : events)
        found.push_back(event.type);
    return found;
}

void MeetingBridgeTest::Page::clear()
{
    events.clear();
    meters.clear();
    arrivals.clear();
}

MeetingBridgeTest::~MeetingBridgeTest()
{
    publisher_.reset();
    drain();
}

meeting::MeetingBridgePublisher& MeetingBridgeTest::publisher()
{
    if (!publisher_) {
        publisher_ = meeting::MeetingBridgePublisher::make(model().shared_from_this());
        drain();
    }
    return *publisher_;
}

void MeetingBridgeTest::dropPublisher() { publisher_.reset(); }

std::shared_ptr<MeetingBridgeTest::Page> MeetingBridgeTest::attach()
{
    auto page = std::make_shared<Page>();
    std::weak_ptr<Page> weak = page;
    publisher().attach(
        page->token,
        [weak](const meeting::MeetingBridgeEvent& event) {
            if (auto page = weak.lock()) {
                page->events.push_back(event);
                page->arrivals.push_back("event:" + event.type + "@" + std::to_string(event.revision));
            }
        },
        [weak](const meeting::MeetingMeterPayload& payload) {
            if (auto page = weak.lock()) {
                page->meters.push_back(payload);
                page->arrivals.push_back("meter");
            }
        });
    pages_.push_back(page);
    return page;
}

void MeetingBridgeTest::detach(const Page& page) { publisher().detach(page.token); }

WebSocketService& MeetingBridgeTest::events()
{
    if (!events_)
        events_ = std::make_shared<WebSocketService>(client());
    return *events_;
}

boost::json::object MeetingBridgeTest::encoded(const meeting::MeetingBridgeEvent& event)
{
    return json::encode(event).as_object();
}

} // namespace nuvlo::testing
