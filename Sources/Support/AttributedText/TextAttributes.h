// The attributes of a run of text. An absent attribute leaves the receiver's default in force.
#pragma once

#include <optional>

#include "Platform/Color.h"
#include "Support/AttributedText/Font.h"
#include "Support/AttributedText/ParagraphStyle.h"

namespace nuvlo {

struct TextAttributes {
    std::optional<Font> font{};
    std::optional<platform::Color> foregroundColor{};
    std::optional<platform::Color> backgroundColor{};
    // 0 for none; the platform's underline style values otherwise.
    std::optional<int> underlineStyle{};
    // "NuvloInlineCode": the text is inline code.
    std::optional<bool> inlineCode{};
    // "NuvloCodeBlock": the text is part of a code block.
    std::optional<bool> codeBlock{};
    std::optional<ParagraphStyle> paragraphStyle{};

    bool operator==(const TextAttributes&) const = default;
};

} // namespace nuvlo
