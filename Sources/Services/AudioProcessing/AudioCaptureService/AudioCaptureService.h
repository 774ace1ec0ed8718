// Microphone recording for dictation, agent tasks and the writing assistant; here, the record of
// which flows hold the microphone, shared by every capture service.
#pragma once

#include <map>
#include <string>

namespace nuvlo {

class AudioCaptureService {
public:
    // The owner name of the agent-task capture.
    static constexpr std::string_view agentTaskOwner = "agentTask";

    // Instance key → owner name (flow context) of each recording reserved or running; empty
    // while nothing records. Main thread only.
    static std::map<std::string, std::string>& activeRecordingOwnersByInstance();
};

} // namespace nuvlo
