#include "App/ArtifactPreviews/LocalWebPreviewConsoleEvidence.h"

#include "Support/UnicodeText.h"

namespace nuvlo {

bool LocalWebPreviewConsoleEvidence::append(std::string_view level, std::string_view message)
{
    if (messages_ >= maxMessages)
        return false;
    const auto line = "[" + uppercased(level) + "] " + std::string(message) + "\n";
    const auto characters = characterCount(line);
    if (characters_ + characters > maxCharacters)
        return false;
    tail_ += line;
    characters_ += characters;
    ++messages_;
    return true;
}

} // namespace nuvlo
