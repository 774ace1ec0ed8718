// A rich-text field bound to an attributed text: a fixed text colour, Command-Return to submit,
// Escape to cancel, pasted images handed to the host, a report of the formatting at the
// selection, and bulleted and numbered lists that continue on Return and end on Return in an
// empty item. The editor is a value the host recreates freely; its Coordinator lives as long
// as the text view it made.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "Support/AttributedText/AttributedText.h"
#include "Support/RichTextEditor/Binding.h"
#include "Support/RichTextEditor/RichTextEditorConfiguration.h"
#include "Support/RichTextEditor/RichTextEditorController.h"
#include "Support/RichTextEditor/RichTextFormattingState.h"

namespace nuvlo {

class NuvloEditableTextView;

struct NuvloRichTextEditor {
    class Coordinator;

    Binding<AttributedText> text;
    // Where the formatting at the selection is published; absent: not published.
    std::optional<Binding<RichTextFormattingState>> formattingState{};
    std::shared_ptr<RichTextEditorController> controller{};
    RichTextEditorConfiguration configuration{};

    std::shared_ptr<Coordinator> makeCoordinator() const;
    // The text view, with the coordinator as its delegate and handler.
    std::shared_ptr<NuvloEditableTextView> makeView(const std::shared_ptr<Coordinator>& coordinator) const;
    // Applies this value to a view made earlier.
    void updateView(const std::shared_ptr<NuvloEditableTextView>& textView, Coordinator& coordinator) const;

    // The length in UTF-16 code units of a paragraph's leading list marker: "• ", or decimal
    // digits followed by ". ". Nothing when it has none.
    static std::optional<std::size_t> leadingListMarkerLength(std::u16string_view paragraph);
};

} // namespace nuvlo
