#include "App/Conversation/ConversationPastedImageAttachmentWriter.h"

#include <system_error>
#include <utility>

#include "Platform/Bitmap.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/RunOn.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/Base64.h"
#include "Support/FreeFileName.h"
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

// The PNG of one pasted image; its decoded pixels go as soon as it is encoded.
std::string pastedPNG(std::string bytes)
{
    auto image = platform::Bitmap::decode(std::move(bytes));
    if (!image)
        throw PasteError(PasteError::Kind::invalidImageData);
    auto png = image->pngImage();
    if (!png || png->data.empty())
        throw PasteError(PasteError::Kind::noWritableRepresentation);
    return std::move(png->data);
}

void stopWhenAsked(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw std::system_error(std::make_error_code(std::errc::operation_canceled));
}

// How many numbers one image's name tries before the paste fails as taken.
constexpr std::size_t pasteNameAttempts = 1000;

// The files one call made, removed unless the call ends with every one of them written: a failed
// or cancelled paste leaves nothing, and removes nothing of another's.
class PasteFilesMade {
public:
    explicit PasteFilesMade(platform::FileSystem& files) : files_(files) {}
    ~PasteFilesMade()
    {
        if (!kept_)
            for (const auto& path : paths_)
                files_.removeItem(path);
    }
    PasteFilesMade(const PasteFilesMade&) = delete;
    PasteFilesMade& operator=(const PasteFilesMade&) = delete;

    void add(std::filesystem::path path) { paths_.push_back(std::move(path)); }
    std::vector<std::filesystem::path> keep()
    {
        kept_ = true;
        return paths_;
    }

private:
    platform::FileSystem& files_;
    std::vector<std::filesystem::path> paths_;
    bool kept_ = false;
};

boost::asio::awaitable<std::vector<std::filesystem::path>> writePastedImagesOnPool(
    std::vector<std::string> dataURLs, std::string filenamePrefix, std::shared_ptr<platform::FileSystem> files,
    ConversationPastedImageAttachmentWriter::Date date, std::optional<std::filesystem::path> directory, std::stop_token stop)
{
    co_return ConversationPastedImageAttachmentWriter::writePastedImageDataURLs(dataURLs, filenamePrefix, *files, date,
                                                                                directory, stop);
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
    const std::optional<std::filesystem::path>& directory, std::stop_token stop)
{
    if (dataURLs.empty())
        return {};
    if (dataURLs.size() > maximumImageCount)
        throw PasteImageError(PasteImageError::Kind::tooManyImages);
    std::vector<std::string> decoded;
    for (const auto& dataURL : dataURLs)
        decoded.push_back(pastedImageBytes(dataURL));
    std::vector<std::string> pngs;
    for (auto& bytes : decoded) {
        stopWhenAsked(stop);
        pngs.push_back(pastedPNG(std::exchange(bytes, {})));
    }
    const auto folder = directory ? *directory : defaultDirectory(files);
    if (auto made = files.createDirectories(folder); !made)
        throwPasteFileError(made.error());
    const auto timestamp = filenameTimestamp(date);
    PasteFilesMade made(files);
    std::size_t number = 1;
    for (const auto& png : pngs) {
        stopWhenAsked(stop);
        std::size_t taken = 0;
        const FileNameCandidates names = [&](std::size_t attempt) -> std::optional<std::string> {
            if (attempt >= pasteNameAttempts)
                return std::nullopt;
            taken = attempt;
            return filenamePrefix + "_" + timestamp + "_" + std::to_string(number + attempt) + ".png";
        };
        const auto claimed = createFileUnderFreeName(files, folder, names);
        if (!claimed)
            throwPasteFileError(claimed.error());
        const auto& file = claimed.value();
        made.add(file);
        number += taken + 1;
        // The claimed name is this call's own: the whole file replaces the empty one there.
        if (auto saved = files.writeFile(file, png, platform::WriteMode::ownerOnly); !saved)
            throwPasteFileError(saved.error());
    }
    return made.keep();
}

boost::asio::awaitable<std::vector<std::filesystem::path>> ConversationPastedImageAttachmentWriter::writeInBackground(
    std::vector<std::string> dataURLs, std::string filenamePrefix, Date date, std::optional<std::filesystem::path> directory)
{
    auto files = platform::environment().fileSystem;
    auto stop = std::make_shared<std::stop_source>();
    auto onPool = runtime::runOn(
        runtime::Runtime::current().backgroundExecutor(),
        [dataURLs = std::move(dataURLs), filenamePrefix = std::move(filenamePrefix), files, date,
         directory = std::move(directory), stop]() mutable {
            return writePastedImagesOnPool(std::move(dataURLs), std::move(filenamePrefix), files, date, std::move(directory),
                                           stop->get_token());
        },
        [stop] { stop->request_stop(); });
    co_return co_await std::move(onPool);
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
