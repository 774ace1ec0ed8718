// What the upload window's bridge sends to its page, through the page host. Main thread only.
#pragma once

#include <cstdint>

#include <boost/json/object.hpp>

namespace nuvlo {

class AudioFileUploadBridgeOutput {
public:
    virtual ~AudioFileUploadBridgeOutput() = default;

    virtual void sendInit(boost::json::object theme) = 0;
    virtual void sendSnapshot(std::int64_t revision, boost::json::object payload) = 0;
    virtual void sendDelta(std::int64_t revision, boost::json::object payload) = 0;
};

} // namespace nuvlo
