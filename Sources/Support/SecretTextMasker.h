// The text form of the log redactor: one pass over text of any length, JSON or not, that masks
// the whole value of every secret key whatever its shape (a string, a number, an object or array
// to its matching end) and wherever the key stands, also inside JSON strings at any depth of
// encoding ("\"key\":", "\\\"key\\\":", "\u0022key\u0022:", …). A value whose end is not in
// the text is masked to the text's end. Only LogRedactor uses it.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

class SecretTextMasker {
public:
    // The text with its secrets masked; once more than `limit` bytes are out, the rest is left
    // out (the caller cuts the echo there).
    static std::string masked(std::string_view text, std::size_t limit = std::numeric_limits<std::size_t>::max());

    // A quote as written: "'", or '"' (also as "u0022" escaped) after a run of backslashes. Its
    // depth is how often the text must be decoded before it stands bare: "\"" and "\u0022" quote
    // a string inside a string, "\\\"" and "\\u0022" one inside that, and so on.
    struct Quote {
        std::size_t length = 0;
        std::size_t depth = 0;
        bool single = false;
        explicit operator bool() const { return length > 0; }
    };

private:
    // A name, bare or quoted (as its reader sees it), then ":" or "=" with spaces, and its value.
    struct Key {
        std::size_t start = 0;
        std::string name;
        Quote quote;
        std::string_view separator;
        std::size_t valueStart = 0;
    };

    explicit SecretTextMasker(std::string_view text);

    std::string run(std::size_t limit);
    void findContext();
    // The quote or the name that starts at `at`, if one does, and in `key` the key it starts.
    std::string_view tokenAt(std::size_t at, std::optional<Key>& key) const;
    // The key whose name the quote at `at` opens, if it opens one.
    std::optional<Key> quotedKeyAt(std::size_t at) const;
    // The name that starts at `at`, if one does.
    std::string_view nameAt(std::size_t at) const;
    // Where the value starts when a separator follows `at`.
    std::optional<std::size_t> valueAfter(std::size_t at) const;
    bool isSecret(const Key& key) const;
    bool maskBearer(std::string_view word, std::string& out, std::size_t& position) const;
    // Masks the value at `position` and moves past it; the key that the quote ending it opens, if
    // that quote opens one.
    std::optional<Key> maskValue(const Key& key, std::string& out, std::size_t& position) const;

    std::string_view text_;
    // What makes names secret only in context: a text that holds (part of) a provider's key
    // record, whose "value" and "key" are the key, and one that holds an OAuth callback as a
    // record, whose quoted "code" and "state" are the grant.
    bool keyRecord_ = false;
    bool callbackCode_ = false;
    bool callbackState_ = false;
};

} // namespace nuvlo
