// A multipart/form-data body as the stand-in received it, taken apart by the boundary that the
// request's Content-Type names, so tests can check each part byte for byte.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nuvlo::testing {

struct RecordedRequest;

struct MultipartPart {
    std::string name;
    std::optional<std::string> fileName;
    std::optional<std::string> contentType;
    std::string data;
    bool operator==(const MultipartPart&) const = default;
};

struct MultipartBody {
    std::string boundary;
    std::vector<MultipartPart> parts;

    // Throws std::invalid_argument when the Content-Type names no boundary or the body is not
    // delimited parts ending with "--<boundary>--" and CRLF.
    static MultipartBody parse(const RecordedRequest& request);
    // The names of the parts, in order.
    std::vector<std::string> names() const;
};

} // namespace nuvlo::testing
