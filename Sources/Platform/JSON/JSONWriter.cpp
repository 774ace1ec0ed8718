#include "Platform/JSON/JSONWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <unicode/utf8.h>

#include "Platform/JSON/Coding.h"

namespace nuvlo::json {
namespace {

// What each byte of a string becomes: 0 copied as is, 'u' written as "\u00XX", 'U' the start of a
// sequence to check as UTF-8, else the letter after a backslash.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte) {
        table[byte] = 'u';
    }
    for (int byte = 0x80; byte < 0x100; ++byte) {
        table[byte] = 'U';
    }
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// Whether any byte of `word` is below `limit` (at most 0x80), for words without high bits.
constexpr bool anyBelow(std::uint64_t word, std::uint64_t limit) { return ((word - kOnes * limit) & ~word & kHighs) != 0; }
constexpr bool anyEqual(std::uint64_t word, unsigned char byte) { return anyBelow(word ^ (kOnes * byte), 1); }

// Plain text is most of what is written: eight bytes that need neither escaping nor a UTF-8
// check are copied without looking at each.
std::ptrdiff_t skipPlainWords(const char* data, std::ptrdiff_t index, std::ptrdiff_t size)
{
    while (size - index >= 8) {
        std::uint64_t word;
        std::memcpy(&word, data + index, sizeof word);
        if ((word & kHighs) != 0 || anyBelow(word, 0x20) || anyEqual(word, '"') || anyEqual(word, '\\'))
            break;
        index += 8;
    }
    return index;
}

// The text written so far, in a string grown ahead of the writing so that each piece is a bounds
// check and a copy: the string's own push_back and append cost more than the copying itself.
// The per-piece functions are inlined whatever else shares this file's compile unit (in a large
// unity batch g++ otherwise calls them, a fifth more work per document); growing stays a call.
class WrittenText {
public:
    WrittenText() { text_.resize(1024); }

    [[gnu::always_inline]] void put(char byte) { *room(1) = byte; ++used_; }
    [[gnu::always_inline]] void put(const char* data, std::size_t size)
    {
        std::memcpy(room(size), data, size);
        used_ += size;
    }
    [[gnu::always_inline]] void put(std::string_view text) { put(text.data(), text.size()); }
    // At least `size` bytes to write into; `advance` then counts what was written.
    [[gnu::always_inline]] char* room(std::size_t size)
    {
        if (text_.size() - used_ < size) [[unlikely]]
            grow(size);
        return text_.data() + used_;
    }
    [[gnu::always_inline]] void advance(std::size_t size) { used_ += size; }
    std::string take()
    {
        text_.resize(used_);
        return std::move(text_);
    }

private:
    [[gnu::noinline]] void grow(std::size_t size) { text_.resize(std::max(text_.size() * 2, used_ + size)); }

    std::string text_;
    std::size_t used_ = 0;
};

class Writer {
public:
    void value(const boost::json::value& value)
    {
        switch (value.kind()) {
        case boost::json::kind::null: out_.put("null"); break;
        case boost::json::kind::bool_: out_.put(value.get_bool() ? std::string_view("true") : std::string_view("false")); break;
        case boost::json::kind::int64: number(value.get_int64()); break;
        case boost::json::kind::uint64: number(value.get_uint64()); break;
        case boost::json::kind::double_: finiteNumber(value.get_double()); break;
        case boost::json::kind::string: string(value.get_string()); break;
        case boost::json::kind::array: array(value.get_array()); break;
        case boost::json::kind::object: object(value.get_object()); break;
        }
    }

    std::string take() { return out_.take(); }

private:
    // Shortest text that reads back as the same number; integral doubles get no fraction.
    template <class Number> void number(Number number)
    {
        constexpr std::size_t longest = 32;
        char* start = out_.room(longest);
        out_.advance(std::size_t(std::to_chars(start, start + longest, number).ptr - start));
    }

    void finiteNumber(double number)
    {
        detail::requireFinite(number);
        this->number(number);
    }

    // Escapes what JSON requires and writes each ill-formed UTF-8 sequence as U+FFFD, in one pass.
    void string(std::string_view text)
    {
        out_.put('"');
        const char* data = text.data();
        const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(text.size());
        std::ptrdiff_t plainStart = 0;
        std::ptrdiff_t index = 0;
        while (index < size) {
            // Whole words first, then the bytes up to the one that needs attention (at most a
            // word's worth, or the short tail).
            index = skipPlainWords(data, index, size);
            while (index < size && kEscapes[static_cast<unsigned char>(data[index])] == 0) {
                ++index;
            }
            if (index == size) {
                break;
            }
            const auto byte = static_cast<unsigned char>(data[index]);
            const char escape = kEscapes[byte];
            if (escape == 'U') {
                const std::ptrdiff_t start = index;
                UChar32 codePoint = 0;
                U8_NEXT(data, index, size, codePoint);
                if (codePoint >= 0) {
                    continue;
                }
                out_.put(data + plainStart, start - plainStart);
                out_.put(kReplacementCharacter);
                plainStart = index;
                continue;
            }
            out_.put(data + plainStart, index - plainStart);
            escaped(byte, escape);
            plainStart = ++index;
        }
        out_.put(data + plainStart, size - plainStart);
        out_.put('"');
    }

    void escaped(unsigned char byte, char escape)
    {
        static constexpr char hex[] = "0123456789abcdef";
        if (escape == 'u') {
            const char sequence[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            out_.put(sequence, sizeof sequence);
        } else {
            const char sequence[] = {'\\', escape};
            out_.put(sequence, sizeof sequence);
        }
    }

    void array(const boost::json::array& elements)
    {
        out_.put('[');
        for (std::size_t index = 0; index < elements.size(); ++index) {
            if (index > 0) {
                out_.put(',');
            }
            detail::at(index, [&] { value(elements[index]); });
        }
        out_.put(']');
    }

    void object(const boost::json::object& members)
    {
        out_.put('{');
        bool first = true;
        for (const auto& member : members) {
            if (!first) {
                out_.put(',');
            }
            first = false;
            string(member.key());
            out_.put(':');
            detail::at(member.key(), [&] { value(member.value()); });
        }
        out_.put('}');
    }

    WrittenText out_;
};

} // namespace

std::string write(const boost::json::value& value)
{
    Writer writer;
    writer.value(value);
    return writer.take();
}

} // namespace nuvlo::json
