#include "Platform/Network/ServerCloseCode.h"

#include <algorithm>
#include <string_view>

namespace nuvlo::net {

namespace {

constexpr std::string_view kAnswerEnd = "\r\n\r\n";
constexpr std::uint8_t kCloseOpcode = 0x8;

std::size_t extendedLengthBytes(std::uint8_t second)
{
    switch (second & 0x7f) {
    case 126:
        return 2;
    case 127:
        return 8;
    default:
        return 0;
    }
}

} // namespace

void ServerCloseCode::observe(std::string_view bytes)
{
    while (!bytes.empty() && part_ != Part::done) {
        std::size_t taken = 0;
        switch (part_) {
        case Part::upgradeAnswer:
            taken = takeUpgradeAnswer(bytes);
            break;
        case Part::header:
            taken = takeHeader(bytes);
            break;
        case Part::payload:
            taken = takePayload(bytes);
            break;
        case Part::done:
            break;
        }
        bytes.remove_prefix(taken);
    }
}

std::size_t ServerCloseCode::takeUpgradeAnswer(std::string_view bytes)
{
    // A switching answer has no body: its frames begin right after the blank line.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == kAnswerEnd[answerEndMatched_])
            ++answerEndMatched_;
        else
            answerEndMatched_ = bytes[i] == kAnswerEnd[0] ? 1 : 0;
        if (answerEndMatched_ == kAnswerEnd.size()) {
            part_ = Part::header;
            return i + 1;
        }
    }
    return bytes.size();
}

std::size_t ServerCloseCode::takeHeader(std::string_view bytes)
{
    std::size_t taken = 0;
    while (taken < bytes.size() && headerHave_ < headerNeed_) {
        header_[headerHave_++] = std::uint8_t(bytes[taken++]);
        if (headerHave_ == 2)
            headerNeed_ = 2 + extendedLengthBytes(header_[1]) + ((header_[1] & 0x80) ? 4 : 0);
    }
    if (headerHave_ == headerNeed_)
        headerComplete();
    return taken;
}

void ServerCloseCode::headerComplete()
{
    std::uint64_t length = header_[1] & 0x7f;
    if (const auto extended = extendedLengthBytes(header_[1])) {
        length = 0;
        for (std::size_t i = 0; i < extended; ++i)
            length = (length << 8) | header_[2 + i];
    }
    inClose_ = (header_[0] & 0x0f) == kCloseOpcode;
    payloadLeft_ = length;
    headerHave_ = 0;
    headerNeed_ = 2;
    // A close without a payload carries no code; one from a server is never masked, or Beast
    // fails the connection before it looks at the close.
    if (inClose_ && length < codeBytes_.size())
        part_ = Part::done;
    else
        part_ = length == 0 ? Part::header : Part::payload;
}

std::size_t ServerCloseCode::takePayload(std::string_view bytes)
{
    const auto taken = std::size_t(std::min<std::uint64_t>(payloadLeft_, bytes.size()));
    payloadLeft_ -= taken;
    if (inClose_) {
        for (std::size_t i = 0; i < taken && codeHave_ < codeBytes_.size(); ++i)
            codeBytes_[codeHave_++] = std::uint8_t(bytes[i]);
        if (codeHave_ == codeBytes_.size()) {
            code_ = (codeBytes_[0] << 8) | codeBytes_[1];
            part_ = Part::done;
            return bytes.size();
        }
    }
    if (payloadLeft_ == 0)
        part_ = Part::header;
    return taken;
}

} // namespace nuvlo::net
