// The bounded tail of a local web preview's console: at most 200 lines and 8,000 characters; a
// line that does not fit is dropped whole, and a later shorter one may still fit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvlo {

class LocalWebPreviewConsoleEvidence {
public:
    static constexpr std::size_t maxCharacters = 8000;
    static constexpr std::size_t maxMessages = 200;

    // "[LEVEL] message\n"; false when the line was dropped.
    bool append(std::string_view level, std::string_view message);
    const std::string& text() const { return tail_; }

private:
    std::string tail_;
    std::size_t characters_ = 0;
    std::size_t messages_ = 0;
};

} // namespace nuvlo
