// The text view inside the rich-text editor, as a model of the system's rich text view: typing,
// deleting, pasting and undo over a text storage, with a placeholder, one enforced text colour,
// a baseline font it returns to whenever the text becomes empty, and hooks for its handler.
// Nothing lays the text out or draws it; placeholderDrawing() says what would be drawn.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Geometry.h"
#include "Platform/Image.h"
#include "Platform/KeyEvents.h"
#include "Support/AttributedText/TextStorage.h"
#include "Support/RichTextEditor/NuvloEditableTextViewHandler.h"
#include "Support/RichTextEditor/TextViewDelegate.h"
#include "Support/RichTextEditor/UndoManager.h"

namespace nuvlo {

namespace platform {
class Pasteboard;
}

struct PlaceholderDrawing {
    std::string text;
    Font font;
    platform::Color color;
    platform::Point origin;
    bool operator==(const PlaceholderDrawing&) const = default;
};

class NuvloEditableTextView {
public:
    // Both are held weakly.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void setHandler(std::weak_ptr<NuvloEditableTextViewHandler> handler) { handler_ = std::move(handler); }

    const std::string& placeholderString() const { return placeholderString_; }
    void setPlaceholderString(std::string placeholder) { placeholderString_ = std::move(placeholder); }
    const platform::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(platform::Color color) { placeholderColor_ = color; }
    const platform::Color& enforcedTextColor() const { return enforcedTextColor_; }
    void setEnforcedTextColor(platform::Color color) { enforcedTextColor_ = color; }
    const Font& baselineFont() const { return baselineFont_; }
    void setBaselineFont(Font font) { baselineFont_ = font; }

    const AttributedText& attributedString() const { return storage_.text(); }
    TextStorage& textStorage() { return storage_; }
    TextRange selectedRange() const { return selection_; }
    // Tells the delegate.
    void setSelectedRange(TextRange range);
    const TextAttributes& typingAttributes() const { return typingAttributes_; }
    void setTypingAttributes(TextAttributes attributes) { typingAttributes_ = std::move(attributes); }
    // The font and colour of the whole text and of what is typed next.
    std::optional<Font> font() const { return font_; }
    void setFont(const Font& font);
    const platform::Color& textColor() const { return textColor_; }
    void setTextColor(const platform::Color& color);
    const platform::Color& insertionPointColor() const { return insertionPointColor_; }
    void setInsertionPointColor(platform::Color color) { insertionPointColor_ = color; }
    platform::Size textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(platform::Size inset) { textContainerInset_ = inset; }
    UndoManager& undoManager() { return undoManager_; }

    // What the user does. A key the handler does not take is typed: Return and Enter insert a
    // line break, Delete removes the character before the caret, other keys their characters.
    void keyDown(const platform::KeyEvent& event);
    // Replaces the selection, as typing or pasting does; undoable.
    void insertText(const AttributedText& text);
    void deleteBackward();
    // Text on the general pasteboard wins over images; images go to the handler first.
    void paste();
    // Whether Paste is enabled.
    bool validatePaste() const;

    // After every change of the text: enforces the text colour, or returns an emptied view to
    // its baseline. Tells the delegate first.
    void didChangeText();
    // Empties the view, returns it to the font and colour, and clears the undo history.
    void nuvloResetToBaseline(const Font& font, const platform::Color& textColor);

    // The placeholder to draw over an empty view, if any.
    std::optional<PlaceholderDrawing> placeholderDrawing() const;

private:
    void replaceAsUser(TextRange range, const AttributedText& text);
    void systemPaste(const platform::Pasteboard& pasteboard);

    std::weak_ptr<TextViewDelegate> delegate_;
    std::weak_ptr<NuvloEditableTextViewHandler> handler_;
    std::string placeholderString_;
    platform::Color placeholderColor_ = platform::Color::system(platform::SystemColor::tertiaryLabel);
    platform::Color enforcedTextColor_ = platform::Color::system(platform::SystemColor::text);
    Font baselineFont_ = Font::system(14);

    TextStorage storage_;
    TextRange selection_;
    TextAttributes typingAttributes_;
    std::optional<Font> font_;
    platform::Color textColor_ = platform::Color::system(platform::SystemColor::text);
    platform::Color insertionPointColor_ = platform::Color::system(platform::SystemColor::text);
    platform::Size textContainerInset_;
    UndoManager undoManager_;
};

} // namespace nuvlo
