// What the dictation widget's bridge sends to its page, through the page host. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Services/Transcription/TranscriptionModelOption.h"

namespace nuvlo {

class TranscriptionBridgeOutput {
public:
    // The page's anchor rectangle: "x", "y", "width" and "height".
    using AnchorRect = std::map<std::string, double>;

    virtual ~TranscriptionBridgeOutput() = default;

    virtual void sendInit(boost::json::object theme) = 0;
    virtual void sendThemeChanged(boost::json::object theme) = 0;
    virtual void sendSnapshot(std::int64_t revision, boost::json::object payload) = 0;
    virtual void sendDelta(std::int64_t revision, boost::json::object payload) = 0;
    virtual void sendMeter(float audioLevel) = 0;
    virtual void showTranscriptionModelPicker(std::vector<TranscriptionModelOption> models, std::string selectedModelId,
                                              AnchorRect anchorRect, std::function<void(std::string)> onSelection) = 0;
};

} // namespace nuvlo
