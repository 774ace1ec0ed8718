#include "App/Onboarding/SetupAgentTaskRevisionPolicy.h"

#include <algorithm>
#include <array>

#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

// Line feed, vertical tab, form feed, carriage return, U+0085, U+2028 and U+2029 in UTF-8.
constexpr std::array<std::string_view, 7> revisionLineEnds{"\n", "\v", "\f", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

// The length of the line end at the start of `text`, 0 for none.
std::size_t lineEndAt(std::string_view text)
{
    for (const auto end : revisionLineEnds)
        if (text.starts_with(end))
            return end.size();
    return 0;
}

// The first line that is not empty.
std::string_view firstLine(std::string_view text)
{
    while (const auto skip = lineEndAt(text))
        text.remove_prefix(skip);
    std::size_t length = 0;
    while (length < text.size() && lineEndAt(text.substr(length)) == 0)
        ++length;
    return text.substr(0, length);
}

} // namespace

bool SetupAgentTaskRevisionPolicy::isTerminal(std::string_view status)
{
    static const std::set<std::string, std::less<>> terminal{"completed", "failed", "canceled"};
    return terminal.contains(lowercased(status));
}

SetupAgentTaskRevisionPolicy::Decision SetupAgentTaskRevisionPolicy::decide(const std::string& rootStatus,
                                                                            const std::optional<std::string>& rootResultMessage,
                                                                            const std::vector<ChainItem>& chain,
                                                                            double secondsSinceRootSettled)
{
    auto status = rootStatus;
    auto message = rootResultMessage;
    if (!chain.empty()) {
        if (std::ranges::any_of(chain, [](const ChainItem& item) { return !isTerminal(item.status); }))
            return Wait{};
        status = chain.back().status;
        if (chain.back().resultMessage)
            message = chain.back().resultMessage;
    }
    if (!message)
        return Finish{status, std::nullopt};
    if (message->find(revisionMarker) != std::string::npos && secondsSinceRootSettled < revisionGraceSeconds)
        return Wait{};
    return Finish{status, message};
}

std::optional<std::string> SetupAgentTaskRevisionPolicy::gapBeingClosed(const std::optional<std::string>& message)
{
    const auto marker = message ? message->find(revisionMarker) : std::string::npos;
    if (marker == std::string::npos)
        return std::nullopt;
    const std::string_view after = std::string_view(*message).substr(marker + revisionMarker.size());
    const auto colon = after.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto gap = trimmingWhiteSpace(firstLine(after.substr(colon + 1)));
    if (gap.empty())
        return std::nullopt;
    return characterPrefix(gap, longestGap);
}

std::string SetupAgentTaskRevisionPolicy::revisionAnnouncement(const std::optional<std::string>& rootResultMessage)
{
    auto sentence = std::string(announcement);
    if (const auto gap = gapBeingClosed(rootResultMessage))
        sentence += " Gap it is working on: " + *gap;
    return sentence;
}

} // namespace nuvlo
