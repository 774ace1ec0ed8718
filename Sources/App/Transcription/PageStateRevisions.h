// Which state message a page bridge sends next: the first one, and each one forced after the
// page reported ready, is a snapshot; later ones are deltas. Both carry the whole state; an
// unforced state equal to the last one (its signature) is not sent. Revisions grow by one per
// message, from 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nuvlo {

class PageStateRevisions {
public:
    enum class Kind { snapshot, delta };
    struct Message {
        Kind kind;
        std::int64_t revision;
    };

    // `signature` is none for a state without a JSON form; two such states count as equal.
    std::optional<Message> next(std::optional<std::string> signature, bool forceSnapshot);
    std::int64_t revision() const { return revision_; }

private:
    std::int64_t revision_ = 0;
    bool hasSentInitialSnapshot_ = false;
    std::optional<std::string> lastSignature_;
};

} // namespace nuvlo
