// A titled group of the system-audio sources.
#pragma once

#include <string>
#include <vector>

#include "App/Meeting/Bridge/AudioProcessDTO.h"

namespace nuvlo::meeting {

struct AudioProcessGroupDTO {
    std::string id;
    std::string title;
    std::vector<AudioProcessDTO> processes;

    bool operator==(const AudioProcessGroupDTO&) const = default;

    static constexpr auto fields()
    {
        using T = AudioProcessGroupDTO;
        return json::fields(json::required("id", &T::id), json::required("title", &T::title),
                            json::required("processes", &T::processes));
    }
};

} // namespace nuvlo::meeting
