#include "Support/RichTextEditor/NuvloRichTextEditor.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "Support/RichTextEditor/NuvloEditableTextView.h"
#include "Support/RichTextEditor/NuvloRichTextEditorCoordinator.h"

namespace nuvlo {

using platform::Color;

namespace {

AttributedText recoloured(AttributedText text, const Color& color)
{
    text.updateAttributes({0, text.length()}, [&](TextAttributes& attributes) { attributes.foregroundColor = color; });
    return text;
}

void applyConfiguration(NuvloEditableTextView& textView, const RichTextEditorConfiguration& configuration)
{
    textView.setPlaceholderString(configuration.placeholder);
    textView.setPlaceholderColor(configuration.placeholderColor);
    textView.setTextContainerInset(configuration.insets);
    textView.setTextColor(configuration.textColor);
    textView.setInsertionPointColor(configuration.textColor);
    textView.setEnforcedTextColor(configuration.textColor);
    textView.setBaselineFont(configuration.font);
}

} // namespace

std::shared_ptr<NuvloRichTextEditor::Coordinator> NuvloRichTextEditor::makeCoordinator() const
{
    return std::make_shared<Coordinator>(*this);
}

std::shared_ptr<NuvloEditableTextView> NuvloRichTextEditor::makeView(const std::shared_ptr<Coordinator>& coordinator) const
{
    auto textView = std::make_shared<NuvloEditableTextView>();
    textView->setDelegate(coordinator);
    textView->setHandler(coordinator);
    textView->setFont(configuration.font);
    applyConfiguration(*textView, configuration);
    textView->setTypingAttributes({.font = configuration.font, .foregroundColor = configuration.textColor});
    if (const auto bound = text.get(); !bound.empty())
        textView->textStorage().setText(recoloured(bound, configuration.textColor));
    if (controller) {
        controller->textView = textView;
        controller->configuration = configuration;
    }
    return textView;
}

void NuvloRichTextEditor::updateView(const std::shared_ptr<NuvloEditableTextView>& view, Coordinator& coordinator) const
{
    auto& textView = *view;
    coordinator.parent = *this;
    if (controller) {
        controller->textView = view;
        controller->configuration = configuration;
    }
    applyConfiguration(textView, configuration);
    auto typing = textView.typingAttributes();
    typing.font = typing.font.value_or(textView.baselineFont());
    typing.foregroundColor = configuration.textColor;
    textView.setTypingAttributes(std::move(typing));

    const auto bound = text.get();
    if (coordinator.isApplyingExternalUpdate || textView.attributedString() == bound)
        return;
    coordinator.isApplyingExternalUpdate = true;
    const auto caret = textView.selectedRange().location;
    if (!bound.empty()) {
        textView.textStorage().setText(recoloured(bound, configuration.textColor));
        textView.setSelectedRange({std::min(caret, bound.length()), 0});
    } else {
        textView.nuvloResetToBaseline(textView.baselineFont(), textView.enforcedTextColor());
    }
    coordinator.isApplyingExternalUpdate = false;
    coordinator.publishFormattingState(textView);
}

std::optional<std::size_t> NuvloRichTextEditor::leadingListMarkerLength(std::u16string_view paragraph)
{
    if (paragraph.starts_with(u"\u2022 "))
        return 2;
    std::size_t digitsEnd = 0;
    while (digitsEnd < paragraph.size()) {
        std::size_t next = digitsEnd;
        UChar32 c = 0;
        U16_NEXT(paragraph.data(), next, paragraph.size(), c);
        if (!u_isdigit(c))
            break;
        digitsEnd = next;
    }
    if (digitsEnd > 0 && paragraph.substr(digitsEnd).starts_with(u". "))
        return digitsEnd + 2;
    return std::nullopt;
}

} // namespace nuvlo
