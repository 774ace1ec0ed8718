#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"

#include <system_error>

#include "Platform/FileSystem.h"
#include "Support/Base64.h"
#include "Support/SharedDateFormatters.h"

namespace nuvlo {

namespace {

using PasteError = ConversationPastedImageAttachmentWriter::PasteImageError;

const char* pasteErrorDescription(PasteError::Kind kind)
{
    switch (kind) {
    case PasteError::Kind::noWritableRepresentation:
        return "The pasted image could not be converted to PNG data.";
    case PasteError::Kind::invalidImageData:
        return "The pasted image data is invalid.";
    case PasteError::Kind::tooManyImages:
        return "Paste at most 10 images at once.";
    case PasteError::Kind::imageTooLarge:
        return "Each pasted image must be 20 MiB or smaller.";
    }
    return "The pasted image data is invalid.";
}

// The bytes of one data URL; the media type it names is not trusted.
std::string pastedImageBytes(const std::string& dataURL)
{
    const auto comma = dataURL.find(',');
    if (comma == std::string::npos || dataURL.substr(0, comma).find(";base64") == std::string::npos)
        throw PasteError(PasteError::Kind::invalidImageData);
    auto bytes = base64Decoded(std::string_view(dataURL).substr(comma + 1));
    if (!bytes || bytes->empty())
        throw PasteError(PasteError::Kind::invalidImageData);
    if (bytes->size() > ConversationPastedImageAttachmentWriter::maximumImageBytes)
        throw PasteError(PasteError::Kind::imageTooLarge);
    return std::move(*bytes);
}

[[noreturn]] void throwPasteFileError(const platform::FileError& error)
{
    throw std::system_error(error.code, error.description);
}

std::unique_ptr<icu::DateFormat> pasteTimestampFormatter(const icu::Locale& locale)
{
    return SharedDateFormatters::patternFormatter("yyyyMMdd_HHmmss_SSS", locale);
}

} // namespace

ConversationPastedImageAttachmentWriter::PasteImageError::PasteImageError(Kind kind)
    : std::runtime_error(pasteErrorDescription(kind))
    , kind_(kind)
{
}

std::vector<std::filesystem::path> ConversationPastedImageAttachmentWriter::writePastedImageDataURLs(
    const std::vector<std::string>& dataURLs, const std::string& filenamePrefix, platform::FileSystem& files, Date date,
    const std::optional<std::filesystem::path>& directory)
{
    if (dataURLs.empty())
        return {};
    if (dataURLs.size() > maximumImageCount)
        throw PasteImageError(PasteImageError::Kind::tooManyImages);
    std::vector<std::string> decoded;
    for (const auto& dataURL : dataURLs)
        decoded.push_back(pastedImageBytes(dataURL));
    std::vector<platform::Bitmap> images;
    for (auto& bytes : decoded) {
        auto image = platform::Bitmap::decode(std::move(bytes));
        if (!image)
            throw PasteImageError(PasteImageError::Kind::invalidImageData);
        images.push_back(std::move(*image));
    }
    return writePastedImages(images, files, date, directory, filenamePrefix);
}

std::vector<std::filesystem::path> ConversationPastedImageAttachmentWriter::writePastedImages(
    const std::vector<platform::Bitmap>& images, platform::FileSystem& files, Date date,
    const std::optional<std::filesystem::path>& directory, const std::string& filenamePrefix)
{
    if (images.empty())
        return {};
    const auto folder = directory ? *directory : defaultDirectory(files);
    if (auto made = files.createDirectories(folder); !made)
        throwPasteFileError(made.error());
    const auto timestamp = filenameTimestamp(date);
    std::vector<std::filesystem::path> written;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto png = images[i].pngImage();
        if (!png || png->data.empty())
            throw PasteImageError(PasteImageError::Kind::noWritableRepresentation);
        auto file = folder / (filenamePrefix + "_" + timestamp + "_" + std::to_string(i + 1) + ".png");
        if (auto saved = files.writeFile(file, png->data, platform::WriteMode::ownerOnly); !saved)
            throwPasteFileError(saved.error());
        written.push_back(std::move(file));
    }
    return written;
}

std::string ConversationPastedImageAttachmentWriter::filenameTimestamp(Date date)
{
    static const SharedDateFormatter formatter(pasteTimestampFormatter, true, SharedDateFormatter::Zone::utc);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return formatter.format(static_cast<UDate>(milliseconds));
}

std::filesystem::path ConversationPastedImageAttachmentWriter::defaultDirectory(platform::FileSystem& files)
{
    auto own = files.privateTemporaryDirectory("Nuvlo");
    if (!own)
        throwPasteFileError(own.error());
    return own.value() / "conversation-paste";
}

} // namespace nuvlo
