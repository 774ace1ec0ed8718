#include "Settings/ReasoningMemory/ProfileEditorRequest.h"

namespace nuvlo {

std::string ProfileEditorRequest::modeText() const
{
    switch (mode) {
    case Mode::memoryFile: return "memory_file";
    case Mode::skill: return "skill";
    case Mode::memoryProposal: return "memory_proposal";
    case Mode::skillCandidate: return "skill_candidate";
    }
    return "";
}

std::string ProfileEditorRequest::windowKey() const { return modeText() + ":" + item; }

} // namespace nuvlo
