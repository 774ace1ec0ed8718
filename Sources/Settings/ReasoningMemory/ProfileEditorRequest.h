// What the memory and skill editor opens: a memory file, a skill, a memory proposal or a skill
// candidate, each named by one text.
#pragma once

#include <string>

namespace nuvlo {

struct ProfileEditorRequest {
    enum class Mode { memoryFile, skill, memoryProposal, skillCandidate };

    Mode mode;
    std::string item;

    // "memory_file", "skill", "memory_proposal" or "skill_candidate".
    std::string modeText() const;
    // The mode's text, ":", then the item; one editor window per key.
    std::string windowKey() const;

    friend bool operator==(const ProfileEditorRequest&, const ProfileEditorRequest&) = default;
};

} // namespace nuvlo
