#include "Settings/ReasoningMemory/ProfileEditorRequest.h"

namespace nuvlo {

std::string ProfileEditorRequest::windowKey() const
{
    const char* modeText = "";
    switch (mode) {
    case Mode::memoryFile: modeText = "memory_file"; break;
    case Mode::skill: modeText = "skill"; break;
    case Mode::memoryProposal: modeText = "memory_proposal"; break;
    case Mode::skillCandidate: modeText = "skill_candidate"; break;
    }
    return std::string(modeText) + ":" + item;
}

} // namespace nuvlo
