#include "Services/AudioUpload/MultipartFormBody.h"

#include "Support/UUIDText.h"

namespace nuvlo {

namespace {

constexpr std::string_view crlf = "\r\n";

} // namespace

MultipartFormBody::MultipartFormBody(std::string boundary)
    : boundary_(std::move(boundary))
{
}

std::string MultipartFormBody::freshBoundary() { return "Boundary-" + newUUIDText(); }

std::string MultipartFormBody::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

void MultipartFormBody::appendDelimiter()
{
    body_.append("--").append(boundary_).append(crlf);
}

void MultipartFormBody::addField(std::string_view name, std::string_view value)
{
    appendDelimiter();
    body_.append("Content-Disposition: form-data; name=\"").append(quotedHeaderValue(name)).append("\"\r\n\r\n");
    body_.append(value).append(crlf);
}

void MultipartFormBody::addFile(std::string_view name, std::string_view fileName, std::string_view contentType,
                                std::string_view bytes)
{
    appendDelimiter();
    body_.append("Content-Disposition: form-data; name=\"").append(quotedHeaderValue(name));
    body_.append("\"; filename=\"").append(quotedHeaderValue(fileName)).append("\"\r\n");
    body_.append("Content-Type: ").append(contentType).append(crlf).append(crlf);
    // Room for a few short parts after it too, so a large file is seldom moved again.
    body_.reserve(body_.size() + bytes.size() + 1024);
    body_.append(bytes).append(crlf);
}

std::string MultipartFormBody::finish() &&
{
    body_.append("--").append(boundary_).append("--").append(crlf);
    return std::move(body_);
}

std::string MultipartFormBody::finishWithFile(std::string_view name, std::string_view fileName,
                                              std::string_view contentType, std::string_view bytes) &&
{
    addFile(name, fileName, contentType, bytes);
    return std::move(*this).finish();
}

std::string MultipartFormBody::quotedHeaderValue(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '"': quoted += "%22"; break;
        case '\r': quoted += "%0D"; break;
        case '\n': quoted += "%0A"; break;
        default: quoted += c;
        }
    }
    return quoted;
}

} // namespace nuvlo
