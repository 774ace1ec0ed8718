// A detected or calendar meeting's launch: what its recording shows and records with, set only
// once the recorder admits the launch (a launch refused meanwhile changes nothing), and what the
// recording's automatic end binds to.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Recorder/AutoEndBinding.h"

namespace nuvlo::meeting {

struct MeetingLaunch {
    // The meeting's name when it is not empty, its participants when there are any.
    std::optional<std::string> title;
    std::vector<std::string> participants;
    bool enableMicrophone = true;
    std::string statusMessage;
    AutoEndBinding binding;
};

} // namespace nuvlo::meeting
