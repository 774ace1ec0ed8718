// The formatting at the editor's selection, as the editor reports it to its host.
#pragma once

namespace nuvlo {

struct RichTextFormattingState {
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool isInlineCode = false;
    bool isCodeBlock = false;
    bool isBulletList = false;
    bool isNumberedList = false;
    bool operator==(const RichTextFormattingState&) const = default;
};

} // namespace nuvlo
