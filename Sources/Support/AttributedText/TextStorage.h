// The text of a text view, changed in editing transactions. It remembers which characters the
// last transaction changed, so the view can treat newly typed or pasted text.
#pragma once

#include <optional>

#include "Support/AttributedText/AttributedText.h"

namespace nuvlo {

class TextStorage {
public:
    const AttributedText& text() const { return text_; }
    std::size_t length() const { return text_.length(); }
    bool empty() const { return text_.empty(); }

    // Edits between these form one transaction; an edit outside them is a transaction of its own.
    void beginEditing();
    void endEditing();

    void replaceCharacters(TextRange range, const AttributedText& replacement);
    void updateAttributes(TextRange range, const std::function<void(TextAttributes&)>& change);
    void setText(const AttributedText& text) { replaceCharacters({0, length()}, text); }

    // The characters the last transaction inserted or restyled, in the text as it is now; a
    // deletion alone leaves an empty range at its place. Absent before any edit.
    std::optional<TextRange> editedRange() const { return edited_; }

private:
    void startEditIfOutsideTransaction();
    void noteEdited(TextRange range);

    AttributedText text_;
    int depth_ = 0;
    std::optional<TextRange> edited_;
};

} // namespace nuvlo
