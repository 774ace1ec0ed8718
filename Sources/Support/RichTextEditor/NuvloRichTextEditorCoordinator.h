// The long-lived half of a rich-text editor: the delegate and handler of its text view. It keeps
// the bound text and the view in step without either change feeding the other, publishes the
// formatting at the selection, and handles Return, Command-Return and Escape.
#pragma once

#include "Support/RichTextEditor/NuvloEditableTextView.h"
#include "Support/RichTextEditor/NuvloRichTextEditor.h"

namespace nuvlo {

class NuvloRichTextEditor::Coordinator final : public TextViewDelegate, public NuvloEditableTextViewHandler {
public:
    explicit Coordinator(NuvloRichTextEditor parent)
        : parent(std::move(parent))
    {
    }

    // The latest editor value, replaced on every update, so callbacks come from the latest configuration.
    NuvloRichTextEditor parent;
    // Set only while an outside text replaces the view's or the view's text is written to the binding.
    bool isApplyingExternalUpdate = false;

    void textDidChange(NuvloEditableTextView& textView) override;
    void textViewDidChangeSelection(NuvloEditableTextView& textView) override;
    bool nuvloTextViewShouldHandleKeyDown(NuvloEditableTextView& textView, const platform::KeyEvent& event) override;
    bool nuvloTextViewShouldHandlePastedImages(NuvloEditableTextView& textView,
                                               const std::vector<platform::Image>& images) override;
    void nuvloTextViewDidChangeContent(NuvloEditableTextView& textView) override;

    void pushTextBinding(const NuvloEditableTextView& textView);
    // Writes the formatting state to its binding when it is bound and changed.
    void publishFormattingState(const NuvloEditableTextView& textView);
    RichTextFormattingState formattingState(const NuvloEditableTextView& textView) const;

private:
    bool handleReturnInList(NuvloEditableTextView& textView);
    void continueList(NuvloEditableTextView& textView, TextRange selection, ListMarkerFormat listFormat,
                      std::u16string_view previousParagraphText);
    void exitList(NuvloEditableTextView& textView, TextRange paragraph, std::size_t markerLength);
};

} // namespace nuvlo
