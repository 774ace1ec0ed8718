#include "App/Transcription/PageStateRevisions.h"

#include <utility>

namespace nuvlo {

std::optional<PageStateRevisions::Message> PageStateRevisions::next(std::optional<std::string> signature,
                                                                    bool forceSnapshot)
{
    if (!forceSnapshot && signature == lastSignature_)
        return std::nullopt;
    lastSignature_ = std::move(signature);
    ++revision_;
    if (forceSnapshot || !hasSentInitialSnapshot_) {
        hasSentInitialSnapshot_ = true;
        return Message{Kind::snapshot, revision_};
    }
    return Message{Kind::delta, revision_};
}

} // namespace nuvlo
