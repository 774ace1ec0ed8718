#include "Support/AttributedText/TextStorage.h"

namespace nuvlo {

void TextStorage::beginEditing()
{
    if (depth_++ == 0)
        edited_.reset();
}

void TextStorage::endEditing()
{
    if (depth_ > 0)
        --depth_;
}

void TextStorage::startEditIfOutsideTransaction()
{
    if (depth_ == 0)
        edited_.reset();
}

void TextStorage::noteEdited(TextRange range) { edited_ = edited_ ? edited_->unionWith(range) : range; }

void TextStorage::replaceCharacters(TextRange range, const AttributedText& replacement)
{
    startEditIfOutsideTransaction();
    text_.replaceCharacters(range, replacement);
    const auto inserted = replacement.length();
    if (edited_) {
        // Earlier edits of this transaction move with the characters around them.
        const auto moved = [&](std::size_t offset, bool isEnd) {
            if (offset <= range.location)
                return offset;
            if (offset >= range.end())
                return offset - range.length + inserted;
            return isEnd ? range.location + inserted : range.location;
        };
        const auto start = moved(edited_->location, false);
        edited_ = TextRange{start, moved(edited_->end(), true) - start};
    }
    noteEdited({range.location, inserted});
}

void TextStorage::updateAttributes(TextRange range, const std::function<void(TextAttributes&)>& change)
{
    startEditIfOutsideTransaction();
    text_.updateAttributes(range, change);
    noteEdited(range);
}

} // namespace nuvlo
