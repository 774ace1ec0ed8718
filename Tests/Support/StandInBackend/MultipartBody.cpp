#include "Support/StandInBackend/MultipartBody.h"

#include <regex>
#include <stdexcept>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

namespace {

constexpr std::string_view crlf = "\r\n";

std::optional<std::string> quoted(const std::string& header, const std::string& parameter)
{
    std::smatch match;
    if (std::regex_search(header, match, std::regex("; " + parameter + "=\"([^\"]*)\"")))
        return match[1].str();
    return std::nullopt;
}

MultipartPart partOf(std::string_view text)
{
    const auto headersEnd = text.find("\r\n\r\n");
    if (headersEnd == std::string_view::npos)
        throw std::invalid_argument("a part without the blank line after its headers");
    MultipartPart part;
    std::string_view headers = text.substr(0, headersEnd);
    part.data = std::string(text.substr(headersEnd + 4));
    while (!headers.empty()) {
        const auto end = std::min(headers.find(crlf), headers.size());
        const std::string line(headers.substr(0, end));
        headers.remove_prefix(std::min(end + crlf.size(), headers.size()));
        if (line.starts_with("Content-Disposition: form-data")) {
            part.name = quoted(line, "name").value_or("");
            part.fileName = quoted(line, "filename");
        } else if (line.starts_with("Content-Type: ")) {
            part.contentType = line.substr(14);
        } else {
            throw std::invalid_argument("an unexpected part header: " + line);
        }
    }
    return part;
}

} // namespace

MultipartBody MultipartBody::parse(const RecordedRequest& request)
{
    std::smatch match;
    const auto type = request.headers.get("Content-Type").value_or("");
    if (!std::regex_match(type, match, std::regex("multipart/form-data; boundary=(.+)")))
        throw std::invalid_argument("not a multipart body: " + type);
    MultipartBody body{match[1].str(), {}};
    const std::string delimiter = "--" + body.boundary;
    std::string_view rest = request.body;
    if (!rest.starts_with(delimiter + "\r\n"))
        throw std::invalid_argument("the body does not begin with the delimiter");
    rest.remove_prefix(delimiter.size() + crlf.size());
    for (;;) {
        const auto next = rest.find("\r\n" + delimiter);
        if (next == std::string_view::npos)
            throw std::invalid_argument("a part without a delimiter after it");
        body.parts.push_back(partOf(rest.substr(0, next)));
        rest.remove_prefix(next + crlf.size() + delimiter.size());
        if (rest == "--\r\n")
            return body;
        if (!rest.starts_with(crlf))
            throw std::invalid_argument("a delimiter followed by neither CRLF nor the closing \"--\"");
        rest.remove_prefix(crlf.size());
    }
}

std::vector<std::string> MultipartBody::names() const
{
    std::vector<std::string> names;
    for (const auto& part : parts)
        names.push_back(part.name);
    return names;
}

} // namespace nuvlo::testing
