#include "App/ArtifactPreviews/FilePreviewKindResolver.h"

#include <array>
#include <utility>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/Bitmap.h"
#include "Support/Base64.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

struct PreviewKindExtensions {
    const char* kind;
    std::vector<std::string_view> extensions;
};

const std::array<PreviewKindExtensions, 6> kPreviewKindTable{{
    {"markdown", {"md", "markdown"}},
    {"htmlSource", {"html", "htm"}},
    {"code", {"js", "jsx", "ts", "tsx", "py", "swift", "sh", "sql", "css", "json", "yaml", "yml", "xml", "go", "rs",
              "java", "c", "cpp", "h", "rb", "toml", "ini"}},
    {"text", {"txt", "log", "csv"}},
    {"pdf", {"pdf"}},
    {"image", {"png", "jpg", "jpeg", "gif", "webp", "bmp"}},
}};

const std::array<std::pair<std::string_view, const char*>, 6> kPreviewImageTypes{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"bmp", "image/bmp"},
}};

} // namespace

std::string FilePreviewKindResolver::kind(std::string_view extension)
{
    const auto lower = lowercased(extension);
    for (const auto& row : kPreviewKindTable)
        for (const auto candidate : row.extensions)
            if (candidate == lower)
                return row.kind;
    return "unsupported";
}

std::optional<std::string> FilePreviewKindResolver::mimeTypeForImageExtension(std::string_view extension)
{
    const auto lower = lowercased(extension);
    for (const auto& [candidate, type] : kPreviewImageTypes)
        if (candidate == lower)
            return type;
    return std::nullopt;
}

std::string FilePreviewKindResolver::extension(const std::filesystem::path& path)
{
    const auto ext = path.filename().extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

std::variant<std::string, FilePreviewImageError> FilePreviewKindResolver::imageDataURL(platform::FileSystem& files,
                                                                                       const std::filesystem::path& file)
{
    const auto type = mimeTypeForImageExtension(extension(file));
    if (!type)
        return FilePreviewImageError::unreadable;
    if (const auto status = files.status(file); status && status->size > static_cast<std::int64_t>(maximumImageBytes))
        return FilePreviewImageError::tooLarge;
    // Opened without blocking and checked on the open file, so a FIFO in its place never stalls;
    // a file that grew past the limit since is refused by the read itself.
    auto read = files.readRegularFile(file, maximumImageBytes);
    if (!read)
        return read.error().code == std::errc::file_too_large ? FilePreviewImageError::tooLarge
                                                              : FilePreviewImageError::unreadable;
    // The page decodes the bytes itself, as they are; here they are only told to be an image, by
    // their header, so the main thread never decodes a pixel.
    const auto image = platform::Image::fromData(std::move(read.value().bytes));
    if (!image || !platform::Bitmap::declaresDecodableImage(*image))
        return FilePreviewImageError::unreadable;
    return "data:" + *type + ";base64," + base64Encoded(image->data);
}

std::string FilePreviewKindResolver::message(FilePreviewImageError error)
{
    return error == FilePreviewImageError::tooLarge ? "This image is too large to preview here. Use Open File."
                                                    : "This image could not be opened for preview.";
}

} // namespace nuvlo
