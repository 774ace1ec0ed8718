#include "Support/LogRedactor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>
#include <fmt/format.h>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/SecretTextMasker.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

// Bodies up to this size are read as JSON, so that key records and callbacks are told by their
// objects; a longer one is masked in its text form, which masks at least as much.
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

std::string maskedText(std::string_view text) { return SecretTextMasker::masked(text); }

// Records about a provider's key, or named by a secret's name ("OPENAI_API_KEY"): their "value"
// and "key" are the key itself, whatever else the record says.
bool isKeyRecord(const boost::json::object& object, bool underKeyList)
{
    if (underKeyList || (object.contains("provider") && object.contains("key")))
        return true;
    const auto* name = object.if_contains("name");
    if (name && name->is_string() && LogRedactor::isSecretKey(name->get_string()))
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

// The JSON with its secrets masked, when the text is a JSON object or array, or a string (a
// message encoded twice), whose text is masked as written before it was encoded.
std::optional<std::string> maskedJSON(std::string_view text)
{
    auto parsed = json::tryParse(text);
    if (!parsed || !(parsed->is_object() || parsed->is_array() || parsed->is_string()))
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
    if (text.size() <= structuredLimit)
        if (auto masked = maskedJSON(text))
            return cut(std::move(*masked), text.size());
    // Masked before the cut, and only as far as the echo shows.
    return cut(SecretTextMasker::masked(text, echoLimit), text.size());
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
