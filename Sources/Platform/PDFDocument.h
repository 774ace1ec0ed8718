// PDF documents: opened from a file's bytes, they tell their pages; a PDF view shows one.
#pragma once

#include <memory>
#include <string>

namespace nuvlo::platform {

class PDFDocument {
public:
    virtual ~PDFDocument() = default;
    virtual int pageCount() const = 0;
};

class PDFDocuments {
public:
    virtual ~PDFDocuments() = default;
    // None when the bytes are no PDF (a locked one counts as none too).
    virtual std::shared_ptr<PDFDocument> open(std::string bytes) = 0;
};

} // namespace nuvlo::platform
