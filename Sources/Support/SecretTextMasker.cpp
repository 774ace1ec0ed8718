#include "Support/SecretTextMasker.h"

#include <algorithm>
#include <array>

#include <boost/beast/core/string.hpp>

#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

constexpr auto npos = std::string_view::npos;

// ASCII cases only, without a locale: it runs for every name in texts of megabytes.
using boost::beast::iequals;

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// A letter, digit, "_" or "-", or a byte of a character beyond ASCII.
bool isNameByte(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || static_cast<unsigned char>(c) >= 0x80;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// What a bearer credential is written with.
bool isCredentialByte(char c) { return isNameByte(c) || std::string_view(".~+/=").find(c) != npos; }

// Headers whose value runs to the line end: "Cookie: a=1; b=2".
bool isCredentialHeader(std::string_view name)
{
    static constexpr std::array<std::string_view, 4> names = {"authorization", "proxy-authorization", "cookie", "set-cookie"};
    return std::any_of(names.begin(), names.end(), [name](std::string_view header) { return iequals(name, header); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && iequals(text.substr(text.size() - end.size()), end);
}

bool holdsWordKey(std::string_view text)
{
    for (std::size_t at = 0; at + 3 <= text.size(); ++at)
        if (iequals(text.substr(at, 3), "key"))
            return true;
    return false;
}

std::size_t backslashesFrom(std::string_view text, std::size_t from)
{
    const auto end = text.find_first_not_of('\\', from);
    return (end == npos ? text.size() : end) - from;
}

// The quote that opens at `at`: "'", or '"' after its run of backslashes ("\"" in a string
// encoded once, "\\\"" twice, …); empty when none does.
std::string_view quoteAt(std::string_view text, std::size_t at)
{
    if (at < text.size() && text[at] == '\'')
        return text.substr(at, 1);
    const auto run = backslashesFrom(text, at);
    if (at + run < text.size() && text[at + run] == '"')
        return text.substr(at, run + 1);
    return {};
}

bool isDoubleQuote(std::string_view quote) { return !quote.empty() && quote.back() == '"'; }

// Just past the quote that closes the string `quote` opened, searching from `from`; npos when the
// string does not end in the text. A string encoded n times is quoted after 2^n - 1 backslashes,
// and a quote inside it stands after more: its own closing quote is the one whose run of
// backslashes leaves exactly that many over whole escapes of its depth (an escaped quote inside
// leaves twice as many, an escaped backslash none).
std::size_t quotedEnd(std::string_view text, std::size_t from, std::string_view quote)
{
    if (quote == "'") {
        const auto close = text.find('\'', from);
        return close == npos ? npos : close + 1;
    }
    const auto depth = quote.size() - 1;
    for (auto at = text.find('"', from); at != npos; at = text.find('"', at + 1)) {
        std::size_t run = 0;
        while (at - run > from && text[at - run - 1] == '\\')
            ++run;
        if (run % (2 * (depth + 1)) == depth)
            return at + 1;
    }
    return npos;
}

// Just past the bracket that closes the object or array opening at `open`, not counting what its
// strings hold (at whatever depth of encoding they are quoted); npos when it does not close.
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
        } else if (const auto quote = quoteAt(text, at); !quote.empty()) {
            at = quotedEnd(text, at + quote.size(), quote);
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
        if (text[at] != '\\')
            return at;
        const auto run = backslashesFrom(text, at);
        if (at + run < text.size() && text[at + run] == '"')
            return at;
        at += run;
    }
    return text.size();
}

std::size_t orEnd(std::size_t at, std::string_view text) { return at == npos ? text.size() : at; }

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
    while (at < text_.size() && out.size() <= limit) {
        const auto name = nameAt(at);
        if (name.empty()) {
            out += text_[at++];
            continue;
        }
        if (maskBearer(name, out, at))
            continue;
        Key key;
        if (readKey(name, key) && isSecret(key)) {
            out.append(text_.substr(at, key.valueStart - at));
            at = key.valueStart;
            maskValue(key, out, at);
            continue;
        }
        // Not a secret: what follows its separator is read on, as it may itself hold "token=…".
        out.append(name);
        at += name.size();
    }
    return out;
}

// Context can come after the names it makes secret, so the whole text is read for it first.
void SecretTextMasker::findContext()
{
    for (std::size_t at = 0; at < text_.size();) {
        const auto name = nameAt(at);
        Key key;
        if (name.empty() || !readKey(name, key)) {
            at += std::max<std::size_t>(name.size(), 1);
            continue;
        }
        at += name.size();
        const auto valueQuote = quoteAt(text_, key.valueStart);
        if (iequals(name, "provider")) {
            keyRecord_ = true;
        } else if (iequals(name, "type")) {
            const auto from = key.valueStart + valueQuote.size();
            auto end = from;
            while (end < text_.size() && (isNameByte(text_[end]) || text_[end] == '.'))
                ++end;
            keyRecord_ = keyRecord_ || holdsWordKey(text_.substr(from, end - from));
        } else if (endsWithIgnoringCase(name, "keys")) {
            keyRecord_ = keyRecord_ || text_.substr(key.valueStart).starts_with('[');
        } else if (isDoubleQuote(key.quote) && isDoubleQuote(valueQuote)) {
            callbackCode_ = callbackCode_ || iequals(name, "code");
            callbackState_ = callbackState_ || iequals(name, "state");
        }
    }
}

std::string_view SecretTextMasker::nameAt(std::size_t start) const
{
    if (!isNameStart(text_[start]) || (start > 0 && isNameByte(text_[start - 1])))
        return {};
    auto end = start + 1;
    while (end < text_.size() && isNameByte(text_[end]))
        ++end;
    return text_.substr(start, end - start);
}

bool SecretTextMasker::readKey(std::string_view name, Key& key) const
{
    const auto start = static_cast<std::size_t>(name.data() - text_.data());
    const auto end = start + name.size();
    key = Key{start, name, {}, {}, 0};
    if (start > 0 && (text_[start - 1] == '"' || text_[start - 1] == '\'')) {
        auto open = start - 1;
        while (text_[start - 1] == '"' && open > 0 && text_[open - 1] == '\\')
            --open;
        const auto quote = text_.substr(open, start - open);
        if (text_.substr(end).starts_with(quote))
            key.quote = quote;
    }
    const auto after = end + key.quote.size();
    auto value = after;
    while (value < text_.size() && isSpace(text_[value]))
        ++value;
    if (value == text_.size() || (text_[value] != ':' && text_[value] != '='))
        return false;
    ++value;
    while (value < text_.size() && isSpace(text_[value]))
        ++value;
    key.separator = text_.substr(after, value - after);
    key.valueStart = value;
    return true;
}

bool SecretTextMasker::isSecret(const Key& key) const
{
    if (LogRedactor::isSecretKey(key.name))
        return true;
    if (keyRecord_ && (iequals(key.name, "value") || iequals(key.name, "key")))
        return true;
    if (!iequals(key.name, "code") && !iequals(key.name, "state"))
        return false;
    // A callback's "?code=…&state=…" in a query or fragment, or its record with both as texts.
    if (key.quote.empty())
        return key.separator.find('=') != npos
            && (key.start == 0 || std::string_view("?&#").find(text_[key.start - 1]) != npos);
    return callbackCode_ && callbackState_ && isDoubleQuote(key.quote) && isDoubleQuote(quoteAt(text_, key.valueStart));
}

bool SecretTextMasker::maskBearer(std::string_view word, std::string& out, std::size_t& position) const
{
    auto from = position + word.size();
    if (!iequals(word, "bearer") || from == text_.size() || !isSpace(text_[from]))
        return false;
    while (from < text_.size() && isSpace(text_[from]))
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

void SecretTextMasker::maskValue(const Key& key, std::string& out, std::size_t& position) const
{
    if (position == text_.size())
        return;
    const char first = text_[position];
    const auto quote = quoteAt(text_, position);
    if (key.quote.empty() && isCredentialHeader(key.name) && first != '"' && first != '\'') {
        out.append(LogRedactor::mask);
        position = orEnd(text_.find_first_of("\r\n", position), text_);
    } else if (!quote.empty()) {
        const auto end = quotedEnd(text_, position + quote.size(), quote);
        out.append(quote).append(LogRedactor::mask);
        if (end != npos)
            out.append(quote);
        position = orEnd(end, text_);
    } else if (first == '{' || first == '[') {
        out.append(LogRedactor::mask);
        position = orEnd(structuredEnd(text_, position), text_);
    } else if (const auto end = bareEnd(text_, position); end > position) {
        out.append(LogRedactor::mask);
        position = end;
    }
}

} // namespace nuvlo
