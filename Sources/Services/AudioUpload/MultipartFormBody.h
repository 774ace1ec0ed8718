// A multipart/form-data body assembled in one buffer: text fields and file parts in the order they
// are added, then the closing delimiter.
#pragma once

#include <string>
#include <string_view>

namespace nuvlo {

class MultipartFormBody {
public:
    explicit MultipartFormBody(std::string boundary);

    // "Boundary-" and a fresh upper-case UUID.
    static std::string freshBoundary();

    // "multipart/form-data; boundary=…"
    std::string contentType() const;
    void addField(std::string_view name, std::string_view value);
    void addFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                 std::string_view bytes);
    // The closing delimiter; the body is complete afterwards.
    std::string finish() &&;
    // The file part and the closing delimiter; the body is complete afterwards.
    std::string finishWithFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                               std::string_view bytes) &&;

    // '"', CR and LF as "%22", "%0D" and "%0A", as browsers send form data: raw, they would end
    // the header line or its quoted value and forge headers of their own.
    static std::string quotedHeaderValue(std::string_view text);

private:
    void appendDelimiter();

    std::string boundary_;
    std::string body_;
};

} // namespace nuvlo
