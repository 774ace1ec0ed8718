// What a text view tells its delegate: the user changed the text, or the selection moved.
#pragma once

namespace nuvlo {

class NuvloEditableTextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textDidChange(NuvloEditableTextView& textView) = 0;
    virtual void textViewDidChangeSelection(NuvloEditableTextView& textView) = 0;
};

} // namespace nuvlo
