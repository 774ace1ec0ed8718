#include "Support/AttributedText/AttributedText.h"

#include <stdexcept>

#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

bool isParagraphSeparator(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\u2029'; }

} // namespace

AttributedText::AttributedText(std::u16string characters, const TextAttributes& attributes)
    : characters_(std::move(characters))
{
    if (!characters_.empty())
        runs_.push_back({characters_.size(), attributes});
}

AttributedText AttributedText::fromUTF8(std::string_view text, const TextAttributes& attributes)
{
    return AttributedText(toUTF16(text), attributes);
}

std::string AttributedText::utf8() const { return toUTF8(characters_); }

void AttributedText::checkRange(TextRange range) const
{
    if (range.location > length() || range.length > length() - range.location)
        throw std::out_of_range("text range beyond the end of the text");
}

const TextAttributes& AttributedText::attributesAt(std::size_t index) const
{
    checkRange({index, 1});
    std::size_t start = 0;
    for (const auto& run : runs_) {
        if (index < start + run.length)
            return run.attributes;
        start += run.length;
    }
    throw std::logic_error("attribute runs do not cover the text");
}

std::vector<AttributedText::Run> AttributedText::runs(TextRange range) const
{
    checkRange(range);
    std::vector<Run> result;
    std::size_t start = 0;
    for (const auto& run : runs_) {
        const auto from = std::max(start, range.location);
        const auto to = std::min(start + run.length, range.end());
        if (from < to)
            result.push_back({{from, to - from}, run.attributes});
        start += run.length;
    }
    return result;
}

std::size_t AttributedText::splitAt(std::size_t offset)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (offset == start)
            return i;
        if (offset < start + runs_[i].length) {
            StoredRun tail{start + runs_[i].length - offset, runs_[i].attributes};
            runs_[i].length = offset - start;
            runs_.insert(runs_.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
            return i + 1;
        }
        start += runs_[i].length;
    }
    return runs_.size();
}

void AttributedText::coalesce()
{
    std::vector<StoredRun> merged;
    for (auto& run : runs_) {
        if (run.length == 0)
            continue;
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().length += run.length;
        else
            merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
}

void AttributedText::setAttributes(TextRange range, const TextAttributes& attributes)
{
    updateAttributes(range, [&](TextAttributes& current) { current = attributes; });
}

void AttributedText::updateAttributes(TextRange range, const std::function<void(TextAttributes&)>& change)
{
    checkRange(range);
    if (range.empty())
        return;
    const auto first = splitAt(range.location);
    const auto last = splitAt(range.end());
    for (auto i = first; i < last; ++i)
        change(runs_[i].attributes);
    coalesce();
}

void AttributedText::append(std::u16string_view characters, const TextAttributes& attributes)
{
    if (characters.empty())
        return;
    characters_.append(characters);
    if (!runs_.empty() && runs_.back().attributes == attributes)
        runs_.back().length += characters.size();
    else
        runs_.push_back({characters.size(), attributes});
}

void AttributedText::replaceCharacters(TextRange range, const AttributedText& replacement)
{
    checkRange(range);
    const auto first = splitAt(range.location);
    const auto last = splitAt(range.end());
    const auto at = runs_.erase(runs_.begin() + std::ptrdiff_t(first), runs_.begin() + std::ptrdiff_t(last));
    runs_.insert(at, replacement.runs_.begin(), replacement.runs_.end());
    characters_.replace(range.location, range.length, replacement.characters_);
    coalesce();
}

void AttributedText::replaceCharacters(TextRange range, std::u16string_view replacement)
{
    checkRange(range);
    TextAttributes inherited;
    if (range.length > 0)
        inherited = attributesAt(range.location);
    else if (range.location > 0)
        inherited = attributesAt(range.location - 1);
    else if (!empty())
        inherited = attributesAt(0);
    replaceCharacters(range, AttributedText(std::u16string(replacement), inherited));
}

AttributedText AttributedText::substring(TextRange range) const
{
    AttributedText result;
    for (const auto& run : runs(range))
        result.runs_.push_back({run.range.length, run.attributes});
    result.characters_ = characters_.substr(range.location, range.length);
    return result;
}

TextRange AttributedText::paragraphRange(TextRange range) const
{
    checkRange(range);
    const auto n = length();
    const auto& c = characters_;
    auto start = range.location;
    // A location between a carriage return and its line feed lies inside that line break.
    if (start > 0 && start < n && c[start - 1] == u'\r' && c[start] == u'\n')
        --start;
    while (start > 0 && !isParagraphSeparator(c[start - 1]))
        --start;
    auto end = range.empty() ? range.location : range.end() - 1;
    while (end < n && !isParagraphSeparator(c[end]))
        ++end;
    if (end < n)
        end += (c[end] == u'\r' && end + 1 < n && c[end + 1] == u'\n') ? 2 : 1;
    return {start, end - start};
}

} // namespace nuvlo
