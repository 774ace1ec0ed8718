// The text form of the log redactor: one pass over text of any length, JSON or not, that masks
// the whole value of every secret key whatever its shape (a string, a number, an object or array
// to its matching end) and wherever the key stands, also inside JSON strings at any depth of
// encoding ("\"key\":", "\\\"key\\\":", …). A value whose end is not in the text is masked to
// the text's end. Only LogRedactor uses it.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace nuvlo {

class SecretTextMasker {
public:
    // The text with its secrets masked; once more than `limit` bytes are out, the rest is left
    // out (the caller cuts the echo there).
    static std::string masked(std::string_view text, std::size_t limit = std::numeric_limits<std::size_t>::max());

private:
    // A name, the same quote on both sides of it or none, ":" or "=" with spaces, then its value.
    struct Key {
        std::size_t start = 0;
        std::string_view name;
        std::string_view quote;
        std::string_view separator;
        std::size_t valueStart = 0;
    };

    explicit SecretTextMasker(std::string_view text);

    std::string run(std::size_t limit);
    void findContext();
    // The word of name bytes that starts at `start`, when it starts a name.
    std::string_view nameAt(std::size_t start) const;
    bool readKey(std::string_view name, Key& key) const;
    bool isSecret(const Key& key) const;
    bool maskBearer(std::string_view word, std::string& out, std::size_t& position) const;
    void maskValue(const Key& key, std::string& out, std::size_t& position) const;

    std::string_view text_;
    // What makes names secret only in context: a text that holds (part of) a provider's key
    // record, whose "value" and "key" are the key, and one that holds an OAuth callback as a
    // record, whose quoted "code" and "state" are the grant.
    bool keyRecord_ = false;
    bool callbackCode_ = false;
    bool callbackState_ = false;
};

} // namespace nuvlo
