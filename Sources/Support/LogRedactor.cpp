#include "Support/LogRedactor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <fmt/format.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

// Bodies up to this size are read as JSON, so that secrets are found by their keys; a longer
// body is cut first and its text masked.
constexpr std::size_t structuredLimit = 64 * 1024;

// snake_case, lower case: "apiKey" and "X-Api-Key" become "api_key" and "x_api_key".
std::string normalisedKey(std::string_view name)
{
    std::string key;
    key.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool upper = c >= 'A' && c <= 'Z';
        if (upper && i > 0) {
            const char before = name[i - 1];
            if ((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9'))
                key += '_';
        }
        key += c == '-' ? '_' : upper ? char(c - 'A' + 'a') : c;
    }
    return key;
}

std::vector<std::string_view> wordsOf(std::string_view normalised)
{
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start <= normalised.size();) {
        const auto end = std::min(normalised.find('_', start), normalised.size());
        if (end > start)
            words.push_back(normalised.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

bool isKeyList(std::string_view normalised)
{
    return normalised.ends_with("key") || normalised.ends_with("keys");
}

const icu::RegexPattern& compiled(const char* pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    auto* compiled = icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), UREGEX_CASE_INSENSITIVE, status);
    if (U_FAILURE(status))
        throw std::logic_error(fmt::format("log redaction pattern does not compile: {}", u_errorName(status)));
    return *compiled;
}

// "Authorization: Bearer …" or "Cookie: a=1; b=2" as a header line: the value runs to the line end.
const icu::RegexPattern& credentialHeaderLine()
{
    static const auto& pattern =
        compiled(R"re((?<![\w-])((?:proxy-)?authorization|(?:set-)?cookie)(\s*[:=]\s*)(?!["'])[^\r\n]+)re");
    return pattern;
}

const icu::RegexPattern& bearerCredentials()
{
    static const auto& pattern = compiled(R"re((?<![\w-])(bearer)\s+[\w.~+/=-]+)re");
    return pattern;
}

// A name, the same quote on both sides of it or none, ":" or "=", then a quoted or bare value.
const icu::RegexPattern& keyAndValue()
{
    static const auto& pattern = compiled(R"re((?<![\w-])(["']?)([a-z_][\w-]*)\1(\s*[:=]\s*))re"
                                          R"re(("(?:[^"\\]|\\.)*"?|'[^']*'?|[^\s,;&}\])"'<>]+))re");
    return pattern;
}

// What marks a text as (part of) a record about a provider's key, whose "value" and "key" are
// the key itself: a "type" naming a key, a "provider", or a list of keys.
const icu::RegexPattern& keyRecordMark()
{
    static const auto& pattern = compiled(R"re((["']?)(?:type\1\s*[:=]\s*["']?[\w.-]*key|provider\1\s*[:=]|[\w-]*keys\1\s*[:=]\s*\[))re");
    return pattern;
}

bool matches(const icu::RegexPattern& pattern, const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    return U_SUCCESS(status) && matcher->find(status);
}

// An OAuth callback's "code" and "state" as parameters of a query or fragment ("?code=…&state=…").
bool isCallbackParameter(const icu::UnicodeString& text, std::int32_t start, std::string_view name,
                         const icu::UnicodeString& separator)
{
    if (name != "code" && name != "state")
        return false;
    if (separator.length() != 1 || separator.charAt(0) != u'=')
        return false;
    if (start == 0)
        return true;
    const auto before = text.charAt(start - 1);
    return before == u'?' || before == u'&' || before == u'#';
}

icu::UnicodeString replacingAll(const icu::RegexPattern& pattern, const icu::UnicodeString& text, const char* replacement)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(text, status));
    auto result = matcher->replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
    return U_SUCCESS(status) ? result : text;
}

bool isSecretInText(const icu::RegexMatcher& matcher, const icu::UnicodeString& text, bool keyRecord, UErrorCode& status)
{
    std::string name;
    matcher.group(2, status).toUTF8String(name);
    if (LogRedactor::isSecretKey(name))
        return true;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (keyRecord && (name == "value" || name == "key"))
        return true;
    const auto separator = matcher.group(3, status).trim();
    return matcher.group(1, status).isEmpty() && isCallbackParameter(text, matcher.start(status), name, separator);
}

icu::UnicodeString maskingSecretValues(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(keyAndValue().matcher(text, status));
    icu::UnicodeString result;
    std::int32_t copied = 0;
    std::int32_t from = 0;
    const auto mask = icu::UnicodeString::fromUTF8(LogRedactor::mask);
    const bool keyRecord = matches(keyRecordMark(), text);
    while (U_SUCCESS(status) && from < text.length() && matcher->find(from, status)) {
        if (!isSecretInText(*matcher, text, keyRecord, status)) {
            // The value may itself hold "token=…": look again right after the separator.
            from = matcher->end(3, status);
            continue;
        }
        const auto valueStart = matcher->start(4, status);
        const auto valueEnd = matcher->end(4, status);
        const auto quote = text.charAt(valueStart);
        result.append(text, copied, valueStart - copied);
        if (quote == u'"' || quote == u'\'') {
            result.append(quote).append(mask);
            if (valueEnd - valueStart > 1 && text.charAt(valueEnd - 1) == quote)
                result.append(quote);
        } else {
            result.append(mask);
        }
        copied = from = valueEnd;
    }
    result.append(text, copied, text.length() - copied);
    return result;
}

std::string maskedText(std::string_view text)
{
    // Every rule needs a ":" or "=", or the word "bearer".
    if (text.find_first_of(":=") == std::string_view::npos && !boost::algorithm::icontains(text, "bearer"))
        return std::string(text);
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), std::int32_t(text.size())));
    unicode = replacingAll(credentialHeaderLine(), unicode, "$1$2<redacted>");
    unicode = replacingAll(bearerCredentials(), unicode, "$1 <redacted>");
    std::string result;
    maskingSecretValues(unicode).toUTF8String(result);
    return result;
}

// Records about a provider's key: their "value" and "key" are the key itself.
bool isKeyRecord(const boost::json::object& object, bool underKeyList)
{
    if (underKeyList || (object.contains("provider") && object.contains("key")))
        return true;
    const auto* type = object.if_contains("type");
    return type && type->is_string() && boost::algorithm::icontains(std::string_view(type->get_string()), "key");
}

void maskSecrets(boost::json::value& value, bool underKeyList);

// An OAuth callback as a record: its "code" and "state" are the grant.
bool isCallbackRecord(const boost::json::object& object)
{
    const auto* code = object.if_contains("code");
    const auto* state = object.if_contains("state");
    return code && state && code->is_string() && state->is_string();
}

void maskSecrets(boost::json::object& object, bool underKeyList)
{
    const bool keyRecord = isKeyRecord(object, underKeyList);
    const bool callback = isCallbackRecord(object);
    for (auto& member : object) {
        const auto key = normalisedKey(member.key());
        if (LogRedactor::isSecretKey(member.key()) || (keyRecord && (key == "value" || key == "key"))
            || (callback && (key == "code" || key == "state")))
            member.value() = LogRedactor::mask;
        else
            maskSecrets(member.value(), isKeyList(key));
    }
}

void maskSecrets(boost::json::value& value, bool underKeyList)
{
    if (auto* object = value.if_object()) {
        maskSecrets(*object, underKeyList);
    } else if (auto* array = value.if_array()) {
        for (auto& element : *array)
            maskSecrets(element, underKeyList);
    } else if (auto* string = value.if_string()) {
        *string = maskedText(*string);
    }
}

// The JSON with its secrets masked, when the text is a JSON object or array.
std::optional<std::string> maskedJSON(std::string_view text)
{
    auto parsed = json::tryParse(text);
    if (!parsed || !(parsed->is_object() || parsed->is_array()))
        return std::nullopt;
    maskSecrets(*parsed, false);
    return json::write(*parsed);
}

std::string cut(std::string masked, std::size_t wholeSize)
{
    if (masked.size() <= LogRedactor::echoLimit && wholeSize <= LogRedactor::echoLimit)
        return masked;
    return fmt::format("{}… ({} bytes)", utf8Prefix(masked, LogRedactor::echoLimit), wholeSize);
}

} // namespace

std::string LogRedactor::body(std::string_view text)
{
    if (text.size() <= structuredLimit) {
        if (auto masked = maskedJSON(text))
            return cut(std::move(*masked), text.size());
        return cut(maskedText(text), text.size());
    }
    // Masking stops at the cut, so a secret the cut splits is masked as far as it is shown.
    return cut(maskedText(utf8Prefix(text, echoLimit)), text.size());
}

std::string LogRedactor::text(std::string_view text) { return maskedText(text); }

std::string LogRedactor::header(std::string_view name, std::string_view value)
{
    return fmt::format("{}: {}", name, isSecretKey(name) ? std::string(mask) : maskedText(value));
}

bool LogRedactor::isSecretKey(std::string_view name)
{
    static constexpr std::array<std::string_view, 8> secretWords = {
        "secret", "password", "passwd", "passphrase", "authorization", "cookie", "cookies", "apikey"};
    // Words after "token" that make the name one about tokens, not a token: "token_count".
    static constexpr std::array<std::string_view, 11> aboutToken = {"count", "type", "limit", "usage", "budget", "expires",
                                                                    "expiry", "id", "url", "uri", "endpoint"};
    const auto key = normalisedKey(name);
    const auto words = wordsOf(key);
    const auto has = [](const auto& list, std::string_view word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto next = i + 1 < words.size() ? words[i + 1] : std::string_view();
        if (has(secretWords, words[i]) || (words[i] == "token" && !has(aboutToken, next))
            || (words[i] == "api" && next == "key") || (words[i] == "private" && next == "key")
            || (words[i] == "device" && next == "code"))
            return true;
    }
    return key == "keys";
}

std::string LogRedactor::url(std::string_view url)
{
    const auto parsed = boost::urls::parse_uri_reference(url);
    if (!parsed)
        return std::string(url.substr(0, url.find_first_of("?#")));
    std::string shown;
    if (parsed->has_scheme())
        shown.append(parsed->scheme()).append(":");
    if (parsed->has_authority())
        shown.append("//").append(parsed->encoded_host_and_port());
    shown.append(parsed->encoded_path());
    return shown;
}

} // namespace nuvlo
