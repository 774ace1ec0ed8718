#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <boost/algorithm/string/split.hpp>
#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "Platform/JSON/IntegerValue.h"

namespace nuvlo::meeting {

namespace {

std::optional<double> spliceLineStart(const TranscriptionLine& line)
{
    if (line.timelineStartSeconds)
        return line.timelineStartSeconds;
    return line.start ? TranscriptTimelineSplice::parseTimeString(*line.start) : std::nullopt;
}

std::optional<double> spliceLineEnd(const TranscriptionLine& line)
{
    if (line.timelineEndSeconds)
        return line.timelineEndSeconds;
    return line.end ? TranscriptTimelineSplice::parseTimeString(*line.end) : std::nullopt;
}

bool isTrimmedFromID(UChar32 character) { return character == '-' || character == '_'; }

bool keepsInID(UChar32 character)
{
    return (U_GET_GC_MASK(character) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0 || isTrimmedFromID(character);
}

// Rounded half away from zero; none beyond the 64-bit range.
std::optional<std::int64_t> spliceMilliseconds(double seconds)
{
    return json::integerFromDouble<std::int64_t>(std::round(seconds * 1000));
}

} // namespace

std::vector<TranscriptionLine> TranscriptTimelineSplice::spliceByRange(std::vector<TranscriptionLine> existing,
                                                                       std::vector<TranscriptionLine> newLines,
                                                                       double start, double end)
{
    std::erase_if(existing, [start, end](const TranscriptionLine& line) {
        const auto lineStart = spliceLineStart(line);
        if (!lineStart)
            return false;
        const double lineEnd = spliceLineEnd(line).value_or(*lineStart);
        return start < lineEnd && end > *lineStart;
    });
    existing.insert(existing.end(), std::make_move_iterator(newLines.begin()), std::make_move_iterator(newLines.end()));
    sortByKey(existing, spliceLineStart);
    return existing;
}

void TranscriptTimelineSplice::sortByKey(std::vector<TranscriptionLine>& lines, SortKey key)
{
    std::stable_sort(lines.begin(), lines.end(), [key](const TranscriptionLine& left, const TranscriptionLine& right) {
        return keyPrecedes(key(left), key(right));
    });
}

bool TranscriptTimelineSplice::keyPrecedes(const std::optional<double>& left, const std::optional<double>& right)
{
    if (!right)
        return left.has_value();
    return left && *left < *right;
}

std::optional<double> TranscriptTimelineSplice::parseTimeString(std::string_view text)
{
    std::vector<std::string_view> pieces;
    boost::algorithm::split(pieces, text, [](char character) { return character == ':'; });
    std::vector<double> numbers;
    for (const auto piece : pieces) {
        double value = 0;
        const auto parsed = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!piece.empty() && parsed.ec == std::errc() && parsed.ptr == piece.data() + piece.size())
            numbers.push_back(value);
    }
    switch (numbers.size()) {
    case 1:
        return numbers[0];
    case 2:
        return numbers[0] * 60 + numbers[1];
    case 3:
        return numbers[0] * 3600 + numbers[1] * 60 + numbers[2];
    default:
        return std::nullopt;
    }
}

bool TranscriptTimelineSplice::fitsMilliseconds(double seconds) { return spliceMilliseconds(seconds).has_value(); }

std::string TranscriptTimelineSplice::deterministicSegmentID(AudioSource source, double timelineStartSeconds,
                                                             double timelineEndSeconds,
                                                             const std::optional<std::string>& speaker)
{
    return fmt::format("post-{}-{}-{}-{}", toText(source), spliceMilliseconds(timelineStartSeconds).value_or(0),
                       spliceMilliseconds(timelineEndSeconds).value_or(0), normalizedIDComponent(speaker.value_or("speakerless")));
}

std::string TranscriptTimelineSplice::normalizedIDComponent(std::string_view text)
{
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    std::int32_t first = 0;
    std::int32_t last = unicode.length();
    while (first < last && u_isUWhiteSpace(unicode.char32At(first)))
        first = unicode.moveIndex32(first, 1);
    while (last > first && u_isUWhiteSpace(unicode.char32At(unicode.moveIndex32(last, -1))))
        last = unicode.moveIndex32(last, -1);
    icu::UnicodeString lowered(unicode, first, last - first);
    lowered.toLower(icu::Locale::getRoot());
    icu::UnicodeString normalized;
    for (std::int32_t index = 0; index < lowered.length(); index = lowered.moveIndex32(index, 1)) {
        const UChar32 character = lowered.char32At(index);
        normalized.append(keepsInID(character) ? character : UChar32('-'));
    }
    std::int32_t begin = 0;
    std::int32_t finish = normalized.length();
    while (begin < finish && isTrimmedFromID(normalized.charAt(begin)))
        ++begin;
    while (finish > begin && isTrimmedFromID(normalized.charAt(finish - 1)))
        --finish;
    if (begin == finish)
        return "unknown";
    std::string result;
    normalized.tempSubStringBetween(begin, finish).toUTF8String(result);
    return result;
}

} // namespace nuvlo::meeting
