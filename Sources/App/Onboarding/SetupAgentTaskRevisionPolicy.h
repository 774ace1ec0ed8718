// Whether an agent task started from setup has reached its final outcome, allowing for the
// backend's habit of revising a partial first result on its own (its result message then says
// so), and the sentence that tells the setup conversation about such a revision. Values only.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuvlo {

struct SetupAgentTaskRevisionPolicy {
    struct ChainItem {
        std::string status;
        std::optional<std::string> resultMessage;
        bool operator==(const ChainItem&) const = default;
    };
    struct Wait {
        bool operator==(const Wait&) const = default;
    };
    struct Finish {
        std::string status;
        std::optional<std::string> resultMessage;
        bool operator==(const Finish&) const = default;
    };
    using Decision = std::variant<Wait, Finish>;

    static constexpr std::string_view revisionMarker = "Nuvlo is continuing automatically";
    static constexpr double revisionGraceSeconds = 90;
    static constexpr std::size_t longestGap = 300;
    static constexpr std::string_view announcement =
        "Tesmar's first pass came back partial and it is now revising its work on its own, so the result so far is not "
        "final. The setup conversation can wait for it or move on in the meantime.";

    // "completed", "failed" and "canceled", compared lower-cased.
    static bool isTerminal(std::string_view status);
    // The chain decides once it is not empty: any step still running waits; otherwise its last
    // step's status, and its message or the root's. A message that says the backend is revising
    // waits until the grace period after the root settled is over.
    static Decision decide(const std::string& rootStatus, const std::optional<std::string>& rootResultMessage,
                           const std::vector<ChainItem>& chain, double secondsSinceRootSettled);
    // The first line after the marker's colon, trimmed and at most 300 characters; none without.
    static std::optional<std::string> gapBeingClosed(const std::optional<std::string>& message);
    static std::string revisionAnnouncement(const std::optional<std::string>& rootResultMessage);
};

} // namespace nuvlo
