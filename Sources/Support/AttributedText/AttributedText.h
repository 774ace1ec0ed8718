// Text with attributes: UTF-16 characters, as text views and other applications count them, and
// runs of attributes that cover them without gaps. Adjacent runs always differ, so two texts
// with the same characters and the same attributes compare equal however they were built.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/AttributedText/TextAttributes.h"
#include "Support/AttributedText/TextRange.h"

namespace nuvlo {

class AttributedText {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedText() = default;
    explicit AttributedText(std::u16string characters, const TextAttributes& attributes = {});
    static AttributedText fromUTF8(std::string_view text, const TextAttributes& attributes = {});

    const std::u16string& characters() const { return characters_; }
    std::string utf8() const;
    std::size_t length() const { return characters_.size(); }
    bool empty() const { return characters_.empty(); }

    // The attributes of the character at `index` (which must lie in the text).
    const TextAttributes& attributesAt(std::size_t index) const;
    // The runs that overlap `range`, cut to it.
    std::vector<Run> runs(TextRange range) const;
    std::vector<Run> runs() const { return runs({0, length()}); }

    void setAttributes(TextRange range, const TextAttributes& attributes);
    // Changes the attributes of every run in `range`, keeping what `change` leaves alone.
    void updateAttributes(TextRange range, const std::function<void(TextAttributes&)>& change);

    // Adds `characters` at the end in `attributes`; amortised in their length alone, so a text
    // built from its parts in order costs what it holds.
    void append(std::u16string_view characters, const TextAttributes& attributes);

    void replaceCharacters(TextRange range, const AttributedText& replacement);
    // The new characters take the attributes of the first replaced character; when nothing is
    // replaced, those of the character before, else of the one after; none in an empty text.
    void replaceCharacters(TextRange range, std::u16string_view replacement);

    AttributedText substring(TextRange range) const;

    // The paragraphs that `range` touches, each with its terminating line break.
    TextRange paragraphRange(TextRange range) const;

    bool operator==(const AttributedText&) const = default;

private:
    struct StoredRun {
        std::size_t length;
        TextAttributes attributes;
        bool operator==(const StoredRun&) const = default;
    };

    // Splits runs so that one starts at `offset`; returns its index (runs_.size() at the end).
    std::size_t splitAt(std::size_t offset);
    void coalesce();
    void checkRange(TextRange range) const;

    std::u16string characters_;
    std::vector<StoredRun> runs_;
};

} // namespace nuvlo
