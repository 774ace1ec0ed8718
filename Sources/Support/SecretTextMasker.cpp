#include "Support/SecretTextMasker.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <boost/beast/core/string.hpp>

#include "Platform/JSON/JSONParser.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

constexpr auto npos = std::string_view::npos;

// Names are compared by boost::beast::iequals, in ASCII cases only and without a locale: this
// runs for every name in texts of megabytes.

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// A letter, digit, "_" or "-", or a byte of a character beyond ASCII.
bool isNameByte(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// What a bearer credential is written with.
bool isCredentialByte(char c) { return isNameByte(c) || std::string_view(".~+/=").find(c) != npos; }

// Headers whose value runs to the line end: "Cookie: a=1; b=2".
bool isCredentialHeader(std::string_view name)
{
    static constexpr std::array<std::string_view, 4> names = {"authorization", "proxy-authorization", "cookie", "set-cookie"};
    return std::any_of(names.begin(), names.end(),
                       [name](std::string_view header) { return boost::beast::iequals(name, header); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && boost::beast::iequals(text.substr(text.size() - end.size()), end);
}

bool holdsWordKey(std::string_view text)
{
    for (std::size_t at = 0; at + 3 <= text.size(); ++at)
        if (boost::beast::iequals(text.substr(at, 3), "key"))
            return true;
    return false;
}

std::size_t backslashesFrom(std::string_view text, std::size_t from)
{
    const auto end = text.find_first_not_of('\\', from);
    return (end == npos ? text.size() : end) - from;
}

// The quote written at `at`, if one is: "'", or '"' or "u0022" after its run of backslashes.
SecretTextMasker::Quote quoteAt(std::string_view text, std::size_t at)
{
    if (at < text.size() && text[at] == '\'')
        return {1, 0, true};
    auto run = backslashesFrom(text, at);
    const auto next = at + run;
    SecretTextMasker::Quote quote{run + 1, 0, false};
    if (next < text.size() && text[next] == '"') {
    } else if (run > 0 && boost::beast::iequals(text.substr(next, 5), "u0022")) {
        quote.length = run + 5;
        // An even run is literal backslashes before text that a later decoding makes an escape.
        for (; run % 2 == 0; run /= 2)
            ++quote.depth;
        run /= 2;
        ++quote.depth;
    } else {
        return {};
    }
    // An odd run escapes the quote: each decoding halves the backslashes before it.
    for (; run % 2 == 1; run /= 2)
        ++quote.depth;
    return quote;
}

// Every quote is tried as the start of a key, so this search runs over most of a text.
std::size_t nextQuoteOrBackslash(std::string_view text, std::size_t from)
{
    for (auto at = from; at < text.size(); ++at)
        if (text[at] == '"' || text[at] == '\\')
            return at;
    return npos;
}

bool isDoubleQuote(const SecretTextMasker::Quote& quote) { return quote && !quote.single; }

std::size_t orEnd(std::size_t at, std::string_view text) { return at == npos ? text.size() : at; }

// Where the first double quote from `from` whose depth `matches` starts; npos when none does.
template <class DepthTest>
std::size_t firstDoubleQuote(std::string_view text, std::size_t from, DepthTest matches)
{
    for (auto at = nextQuoteOrBackslash(text, from); at != npos;) {
        const auto quote = quoteAt(text, at);
        if (quote && matches(quote.depth))
            return at;
        at = nextQuoteOrBackslash(text, at + (quote ? quote.length : backslashesFrom(text, at)));
    }
    return npos;
}

// Where the quote that closes the string `open` opened starts, searching from `from`; npos when
// the string does not end in the text. It is the next quote of the same depth: one inside the
// string is of a greater depth ("\\"" inside "…", "\\\\\\"" inside "\\"…\\"").
std::size_t closingQuote(std::string_view text, std::size_t from, const SecretTextMasker::Quote& open)
{
    if (open.single)
        return text.find('\'', from);
    return firstDoubleQuote(text, from, [&open](std::size_t depth) { return depth == open.depth; });
}

// Where the quote that closes a quoted name starts; npos when the name is broken off first. A name
// lies inside the string that holds it: a double-quoted one ends at the next quote of its depth
// unless one of a lesser depth (that string's end) comes first, and a single-quoted one holds no
// double quote. Read past that end, a "name" would take the keys after it into its verbatim text.
std::size_t nameClosingQuote(std::string_view text, std::size_t from, const SecretTextMasker::Quote& open)
{
    if (open.single) {
        const auto close = text.find_first_of("'\"", from);
        return close != npos && text[close] == '\'' ? close : npos;
    }
    const auto close = firstDoubleQuote(text, from, [&open](std::size_t depth) { return depth <= open.depth; });
    return close != npos && quoteAt(text, close).depth == open.depth ? close : npos;
}

// Where the string that holds a text of `depth` ends: its first double quote of a lesser depth,
// or the text's end. A value written there cannot go past it, however it is broken.
std::size_t enclosingEnd(std::string_view text, std::size_t from, std::size_t depth)
{
    return orEnd(firstDoubleQuote(text, from, [depth](std::size_t found) { return found < depth; }), text);
}

// Just past the quote that closes the string `open` opened; npos when it does not close.
std::size_t quotedEnd(std::string_view text, std::size_t from, const SecretTextMasker::Quote& open)
{
    const auto close = closingQuote(text, from, open);
    return close == npos ? npos : close + quoteAt(text, close).length;
}

// Just past the bracket that closes the object or array opening at `open`, not counting what its
// strings hold (at whatever depth they are quoted); npos when it does not close.
std::size_t structuredEnd(std::string_view text, std::size_t open)
{
    std::size_t depth = 0;
    for (auto at = text.find_first_of("{}[]\"\\", open); at != npos; at = text.find_first_of("{}[]\"\\", at)) {
        const char c = text[at];
        if (c == '{' || c == '[') {
            ++depth;
            ++at;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return at + 1;
            ++at;
        } else if (const auto quote = quoteAt(text, at)) {
            at = quotedEnd(text, at + quote.length, quote);
            if (at == npos)
                return npos;
        } else {
            at += backslashesFrom(text, at);
        }
    }
    return npos;
}

// A bare value ends at a space or a delimiter, or where the quote of an encoded string starts.
std::size_t bareEnd(std::string_view text, std::size_t from)
{
    for (auto at = text.find_first_of(" \t\n\r\f\v,;&}])\"'<>\\", from); at != npos;
         at = text.find_first_of(" \t\n\r\f\v,;&}])\"'<>\\", at)) {
        if (text[at] != '\\' || quoteAt(text, at))
            return at;
        at += backslashesFrom(text, at);
    }
    return text.size();
}

// A quoted name as its reader sees it: decoded once for each depth at which it was encoded, and
// once more for its own escapes ("api\\u005fkey").
std::string decodedName(std::string_view written, std::size_t depth)
{
    std::string name(written);
    for (std::size_t decoding = 0; decoding <= depth && name.find('\\') != std::string::npos; ++decoding) {
        const auto decoded = json::tryParse("\"" + name + "\"");
        if (!decoded || !decoded->is_string())
            break;
        name = decoded->get_string();
    }
    return name;
}

} // namespace

SecretTextMasker::SecretTextMasker(std::string_view text)
    : text_(text)
{
}

std::string SecretTextMasker::masked(std::string_view text, std::size_t limit)
{
    SecretTextMasker masker(text);
    masker.findContext();
    return masker.run(limit);
}

std::string SecretTextMasker::run(std::size_t limit)
{
    std::string out;
    out.reserve(std::min(text_.size(), limit) + 16);
    std::size_t at = 0;
    // The key whose opening quote the last masked value ended on, if one did.
    std::optional<Key> opened;
    const auto maskValueOf = [&](const Key& key) {
        out.append(text_.substr(at, key.valueStart - at));
        at = key.valueStart;
        opened = maskValue(key, out, at);
    };
    while (at < text_.size() && out.size() <= limit) {
        if (const auto key = std::exchange(opened, std::nullopt); key && isSecret(*key)) {
            maskValueOf(*key);
            continue;
        }
        std::optional<Key> key;
        const auto token = tokenAt(at, key);
        if (token.empty()) {
            out += text_[at++];
            continue;
        }
        if (maskBearer(token, out, at))
            continue;
        if (key && isSecret(*key)) {
            maskValueOf(*key);
            continue;
        }
        // Not a secret: what follows is read on, as a value or a string may hold "token=…".
        out.append(token);
        at += token.size();
    }
    return out;
}

// Context can come after the names it makes secret, so the whole text is read for it first. Its
// names are words, so only names are looked at, with the quote that may close them.
void SecretTextMasker::findContext()
{
    using boost::beast::iequals;
    for (std::size_t at = 0; at < text_.size();) {
        const auto name = nameAt(at);
        if (name.empty()) {
            ++at;
            continue;
        }
        at += name.size();
        const bool typeName = iequals(name, "type");
        const bool keyList = endsWithIgnoringCase(name, "keys");
        const bool callbackName = iequals(name, "code") || iequals(name, "state");
        if (!typeName && !keyList && !callbackName && !iequals(name, "provider"))
            continue;
        const auto closing = quoteAt(text_, at);
        const auto value = valueAfter(at + closing.length);
        if (!value)
            continue;
        const auto valueQuote = quoteAt(text_, *value);
        if (typeName) {
            const auto from = *value + valueQuote.length;
            auto end = from;
            while (end < text_.size() && (isNameByte(text_[end]) || text_[end] == '.'))
                ++end;
            keyRecord_ = keyRecord_ || holdsWordKey(text_.substr(from, end - from));
        } else if (keyList) {
            keyRecord_ = keyRecord_ || text_.substr(*value).starts_with('[');
        } else if (callbackName) {
            const bool quoted = isDoubleQuote(closing) && isDoubleQuote(valueQuote);
            callbackCode_ = callbackCode_ || (quoted && iequals(name, "code"));
            callbackState_ = callbackState_ || (quoted && iequals(name, "state"));
        } else {
            keyRecord_ = true;
        }
    }
}

std::string_view SecretTextMasker::tokenAt(std::size_t at, std::optional<Key>& key) const
{
    if (const char c = text_[at]; c != '"' && c != '\'' && c != '\\' && !isNameStart(c))
        return {};
    if (const auto quote = quoteAt(text_, at)) {
        key = quotedKeyAt(at);
        return text_.substr(at, quote.length);
    }
    if (text_[at] == '\\')
        return text_.substr(at, backslashesFrom(text_, at));
    const auto name = nameAt(at);
    if (const auto value = valueAfter(at + name.size()); value && !name.empty())
        key = Key{at, std::string(name), {}, text_.substr(at + name.size(), *value - at - name.size()), *value};
    return name;
}

std::optional<SecretTextMasker::Key> SecretTextMasker::quotedKeyAt(std::size_t at) const
{
    const auto quote = quoteAt(text_, at);
    if (!quote)
        return std::nullopt;
    const auto from = at + quote.length;
    const auto close = nameClosingQuote(text_, from, quote);
    if (close == npos)
        return std::nullopt;
    const auto value = valueAfter(close + quoteAt(text_, close).length);
    if (!value)
        return std::nullopt;
    const auto written = text_.substr(from, close - from);
    auto name = quote.single ? std::string(written) : decodedName(written, quote.depth);
    return Key{at, std::move(name), quote, text_.substr(close, *value - close), *value};
}

std::string_view SecretTextMasker::nameAt(std::size_t at) const
{
    // A name stands alone: not inside a word, but it may follow a quote written "\u0022".
    const auto afterQuote = [&] { return at > 5 && boost::beast::iequals(text_.substr(at - 5, 5), "u0022") && text_[at - 6] == '\\'; };
    if (!isNameStart(text_[at]) || (at > 0 && isNameByte(text_[at - 1]) && !afterQuote()))
        return {};
    auto end = at + 1;
    while (end < text_.size() && isNameByte(text_[end]))
        ++end;
    return text_.substr(at, end - at);
}

std::optional<std::size_t> SecretTextMasker::valueAfter(std::size_t at) const
{
    while (at < text_.size() && isWhitespace(text_[at]))
        ++at;
    if (at == text_.size() || (text_[at] != ':' && text_[at] != '='))
        return std::nullopt;
    ++at;
    while (at < text_.size() && isWhitespace(text_[at]))
        ++at;
    return at;
}

bool SecretTextMasker::isSecret(const Key& key) const
{
    if (LogRedactor::isSecretKey(key.name))
        return true;
    if (keyRecord_ && (boost::beast::iequals(key.name, "value") || boost::beast::iequals(key.name, "key")))
        return true;
    if (!boost::beast::iequals(key.name, "code") && !boost::beast::iequals(key.name, "state"))
        return false;
    // A callback's "?code=…&state=…" in a query or fragment, or its record with both as texts.
    if (!key.quote)
        return key.separator.find('=') != npos
            && (key.start == 0 || std::string_view("?&#").find(text_[key.start - 1]) != npos);
    return callbackCode_ && callbackState_ && isDoubleQuote(key.quote) && isDoubleQuote(quoteAt(text_, key.valueStart));
}

bool SecretTextMasker::maskBearer(std::string_view word, std::string& out, std::size_t& position) const
{
    auto from = position + word.size();
    if (!boost::beast::iequals(word, "bearer") || from == text_.size() || !isWhitespace(text_[from]))
        return false;
    while (from < text_.size() && isWhitespace(text_[from]))
        ++from;
    auto end = from;
    while (end < text_.size() && isCredentialByte(text_[end]))
        ++end;
    if (end == from)
        return false;
    out.append(word).append(" ").append(LogRedactor::mask);
    position = end;
    return true;
}

std::optional<SecretTextMasker::Key> SecretTextMasker::maskValue(const Key& key, std::string& out,
                                                                  std::size_t& position) const
{
    if (position == text_.size())
        return std::nullopt;
    // A key inside a string has its value inside it too: a value broken or cut there is masked
    // to that string's end, and what follows it is read as it stands.
    const auto text = isDoubleQuote(key.quote) && key.quote.depth > 0
        ? text_.substr(0, enclosingEnd(text_, position, key.quote.depth))
        : text_;
    if (position == text.size())
        return std::nullopt;
    const char first = text[position];
    const auto quote = quoteAt(text, position);
    if (!key.quote && isCredentialHeader(key.name) && first != '"' && first != '\'') {
        out.append(LogRedactor::mask);
        position = orEnd(text.find_first_of("\r\n", position), text);
    } else if (quote) {
        // Closed as it was opened: the closing quote's run may hold the value's own backslashes.
        const auto written = text.substr(position, quote.length);
        const auto close = closingQuote(text, position + quote.length, quote);
        out.append(written).append(LogRedactor::mask);
        if (close == npos) {
            position = text.size();
            return std::nullopt;
        }
        out.append(written);
        position = close + quoteAt(text, close).length;
        // A value read from a key inside a string ends on the quote after that string, which can
        // open the next key.
        return quotedKeyAt(close);
    } else if (first == '{' || first == '[') {
        out.append(LogRedactor::mask);
        position = orEnd(structuredEnd(text, position), text);
    } else if (const auto end = bareEnd(text, position); end > position) {
        out.append(LogRedactor::mask);
        position = end;
    }
    return std::nullopt;
}

} // namespace nuvlo
