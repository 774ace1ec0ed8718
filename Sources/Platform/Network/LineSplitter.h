// Cuts a body that arrives in pieces into lines ended by LF, CR or CRLF. A line is handed on as
// soon as its end arrives; a CR that ends one piece and an LF that begins the next end one line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace nuvlo::net {

class LineSplitter {
public:
    using Emit = std::function<void(std::string line)>;

    // A line longer than `maxLine` bytes throws NetworkError (tooLarge).
    LineSplitter(std::size_t maxLine, Emit emit);

    void append(std::string_view piece);
    // The text after the last line end, when there is any.
    void finish();

private:
    std::size_t maxLine_;
    Emit emit_;
    std::string pending_;
    bool afterCR_ = false;
};

} // namespace nuvlo::net
