#include "Support/RichTextEditor/NuvloRichTextEditorCoordinator.h"

#include <algorithm>

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "Support/RichTextEditor/EditorKeyCodes.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

void setListFlags(RichTextFormattingState& state, const TextAttributes& attributes)
{
    const auto format = attributes.paragraphStyle ? attributes.paragraphStyle->firstListFormat() : std::nullopt;
    state.isBulletList = format == ListMarkerFormat::disc;
    state.isNumberedList = format == ListMarkerFormat::decimal;
}

RichTextFormattingState stateOfTypingAttributes(const TextAttributes& typing)
{
    RichTextFormattingState state;
    state.isBold = typing.font && typing.font->bold;
    state.isItalic = typing.font && typing.font->italic;
    state.isUnderline = typing.underlineStyle.value_or(0) != 0;
    state.isInlineCode = typing.inlineCode.value_or(false);
    state.isCodeBlock = typing.codeBlock.value_or(false);
    setListFlags(state, typing);
    return state;
}

std::u16string_view withoutTrailingLineBreak(std::u16string_view paragraph)
{
    if (paragraph.ends_with(u"\r\n"))
        paragraph.remove_suffix(2);
    else if (paragraph.ends_with(u'\n') || paragraph.ends_with(u'\r') || paragraph.ends_with(u'\u2029'))
        paragraph.remove_suffix(1);
    return paragraph;
}

// One more than the number the paragraph starts with (0 when it starts with no digits), in
// decimal text of any length, so a long number never overflows.
std::string nextListNumber(std::u16string_view paragraph)
{
    std::string digits;
    for (std::size_t i = 0; i < paragraph.size();) {
        UChar32 c = 0;
        U16_NEXT(paragraph.data(), i, paragraph.size(), c);
        if (!u_isdigit(c))
            break;
        if (const char digit = char('0' + u_charDigitValue(c)); digit != '0' || !digits.empty())
            digits.push_back(digit);
    }
    if (digits.empty())
        digits = "0";
    auto position = digits.rbegin();
    for (; position != digits.rend() && *position == '9'; ++position)
        *position = '0';
    if (position == digits.rend())
        digits.insert(digits.begin(), '1');
    else
        ++*position;
    return digits;
}

} // namespace

void NuvloRichTextEditor::Coordinator::textDidChange(NuvloEditableTextView& textView)
{
    pushTextBinding(textView);
    publishFormattingState(textView);
}

void NuvloRichTextEditor::Coordinator::textViewDidChangeSelection(NuvloEditableTextView& textView)
{
    publishFormattingState(textView);
}

void NuvloRichTextEditor::Coordinator::nuvloTextViewDidChangeContent(NuvloEditableTextView& textView)
{
    pushTextBinding(textView);
    publishFormattingState(textView);
}

bool NuvloRichTextEditor::Coordinator::nuvloTextViewShouldHandlePastedImages(NuvloEditableTextView&,
                                                                              const std::vector<platform::Image>& images)
{
    return parent.configuration.onPasteImages && parent.configuration.onPasteImages(images);
}

bool NuvloRichTextEditor::Coordinator::nuvloTextViewShouldHandleKeyDown(NuvloEditableTextView& textView,
                                                                         const platform::KeyEvent& event)
{
    using platform::KeyModifiers;
    const auto& configuration = parent.configuration;
    if (event.keyCode == editorKeys::returnKey || event.keyCode == editorKeys::enterKey) {
        if (contains(event.modifiers, KeyModifiers::command)) {
            if (configuration.submitOnCommandReturn) {
                configuration.submitOnCommandReturn();
                return true;
            }
        } else if (!contains(event.modifiers, KeyModifiers::shift) && !contains(event.modifiers, KeyModifiers::option)) {
            return handleReturnInList(textView);
        }
        return false;
    }
    if (event.keyCode == editorKeys::escapeKey && configuration.cancelOnEscape) {
        configuration.cancelOnEscape();
        return true;
    }
    return false;
}

void NuvloRichTextEditor::Coordinator::pushTextBinding(const NuvloEditableTextView& textView)
{
    if (isApplyingExternalUpdate)
        return;
    const auto copy = textView.attributedString();
    isApplyingExternalUpdate = true;
    parent.text.set(copy);
    isApplyingExternalUpdate = false;
}

void NuvloRichTextEditor::Coordinator::publishFormattingState(const NuvloEditableTextView& textView)
{
    if (!parent.formattingState)
        return;
    const auto state = formattingState(textView);
    if (state != parent.formattingState->get())
        parent.formattingState->set(state);
}

RichTextFormattingState NuvloRichTextEditor::Coordinator::formattingState(const NuvloEditableTextView& textView) const
{
    const auto& text = textView.attributedString();
    if (text.empty())
        return stateOfTypingAttributes(textView.typingAttributes());
    auto range = textView.selectedRange();
    if (range.empty())
        range = {std::min(range.location, text.length() - 1), 1}; // the caret's character, or the last
    range.length = std::min(range.length, text.length() - range.location);

    RichTextFormattingState state{.isBold = true, .isItalic = true, .isUnderline = true, .isInlineCode = true};
    for (const auto& run : text.runs(range)) {
        const auto& font = run.attributes.font;
        state.isBold = state.isBold && font && font->bold;
        state.isItalic = state.isItalic && font && font->italic;
        state.isUnderline = state.isUnderline && run.attributes.underlineStyle.value_or(0) != 0;
        state.isInlineCode = state.isInlineCode && run.attributes.inlineCode.value_or(false);
    }
    const auto& first = text.attributesAt(range.location);
    state.isCodeBlock = first.codeBlock.value_or(false);
    setListFlags(state, first);
    return state;
}

bool NuvloRichTextEditor::Coordinator::handleReturnInList(NuvloEditableTextView& textView)
{
    const auto& text = textView.attributedString();
    if (text.empty())
        return false;
    const auto selection = textView.selectedRange();
    const auto paragraph = text.paragraphRange(selection);
    if (paragraph.location >= text.length())
        return false; // the empty line after a final line break
    const auto& style = text.attributesAt(paragraph.location).paragraphStyle;
    const auto format = style ? style->firstListFormat() : std::nullopt;
    if (format != ListMarkerFormat::disc && format != ListMarkerFormat::decimal)
        return false;

    const std::u16string paragraphText(
        withoutTrailingLineBreak(std::u16string_view(text.characters()).substr(paragraph.location, paragraph.length)));
    const auto markerLength = leadingListMarkerLength(paragraphText).value_or(0);
    if (paragraphText.size() < markerLength + 1)
        exitList(textView, paragraph, markerLength);
    else
        continueList(textView, selection, *format, paragraphText);
    return true;
}

void NuvloRichTextEditor::Coordinator::continueList(NuvloEditableTextView& textView, TextRange selection,
                                                    ListMarkerFormat listFormat,
                                                    std::u16string_view previousParagraphText)
{
    auto& storage = textView.textStorage();
    const auto marker = listFormat == ListMarkerFormat::decimal
                            ? toUTF16(nextListNumber(previousParagraphText) + ". ")
                            : std::u16string(u"\u2022 ");

    // The new item starts plain: a bold or code run does not carry over.
    auto attributes = selection.location > 0 ? storage.text().attributesAt(selection.location - 1)
                    : !storage.empty()       ? storage.text().attributesAt(0)
                                             : textView.typingAttributes();
    attributes.font = parent.configuration.font;
    attributes.inlineCode.reset();
    const ParagraphStyle style{.textLists = {TextList{listFormat}}, .firstLineHeadIndent = 0, .headIndent = 16};
    attributes.paragraphStyle = style;

    const AttributedText inserted(u"\n" + marker, attributes);
    storage.beginEditing();
    storage.replaceCharacters(selection, inserted);
    storage.updateAttributes(storage.text().paragraphRange({selection.location + 1, 0}),
                             [&](TextAttributes& paragraphAttributes) { paragraphAttributes.paragraphStyle = style; });
    storage.endEditing();

    textView.setSelectedRange({selection.location + inserted.length(), 0});
    textView.setTypingAttributes(attributes);
    textView.didChangeText();
    nuvloTextViewDidChangeContent(textView);
}

void NuvloRichTextEditor::Coordinator::exitList(NuvloEditableTextView& textView, TextRange paragraph,
                                                std::size_t markerLength)
{
    auto& storage = textView.textStorage();
    const ParagraphStyle plain{};
    storage.beginEditing();
    if (markerLength > 0 && paragraph.location + markerLength <= storage.length())
        storage.replaceCharacters({paragraph.location, markerLength}, AttributedText());
    if (paragraph.length > markerLength)
        storage.updateAttributes({paragraph.location, paragraph.length - markerLength},
                                 [&](TextAttributes& attributes) { attributes.paragraphStyle = plain; });
    storage.endEditing();

    auto typing = textView.typingAttributes();
    typing.paragraphStyle = plain;
    textView.setTypingAttributes(std::move(typing));
    textView.setSelectedRange({paragraph.location, 0});
    textView.didChangeText();
    nuvloTextViewDidChangeContent(textView);
}

} // namespace nuvlo
