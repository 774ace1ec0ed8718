// Where the writing-assistant bridge sends its events: the window's page host. Main thread only.
#pragma once

#include <cstdint>

#include <boost/json/object.hpp>

namespace nuvlo {

class AssistantSessionBridgeOutput {
public:
    virtual ~AssistantSessionBridgeOutput() = default;

    virtual void sendInit(boost::json::object theme) = 0;
    virtual void sendSnapshot(std::int64_t revision, boost::json::object payload) = 0;
    virtual void sendDelta(std::int64_t revision, boost::json::object payload) = 0;
    virtual void sendMeter(float audioLevel) = 0;
    virtual void sendThemeChanged(boost::json::object theme) = 0;
};

} // namespace nuvlo
