// Stores images pasted into a page as PNG files, for every window that takes pastes: checks and
// decodes the page's data URLs, converts each image to PNG and writes one file per image, new and
// readable by the user alone, into a folder under the user's own temporary folder. Nothing is
// written unless every pasted image is valid.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Bitmap.h"
#include "Platform/Image.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

struct ConversationPastedImageAttachmentWriter {
    static constexpr std::size_t maximumImageCount = 10;
    static constexpr std::size_t maximumImageBytes = platform::Image::maximumPastedBytes;

    class PasteImageError : public std::runtime_error {
    public:
        enum class Kind { noWritableRepresentation, invalidImageData, tooManyImages, imageTooLarge };
        explicit PasteImageError(Kind kind);
        Kind kind() const { return kind_; }

    private:
        Kind kind_;
    };

    using Date = std::chrono::system_clock::time_point;

    // The files' paths in input order. Throws PasteImageError, or std::system_error when the folder
    // or a file cannot be written (files of the call written before stay).
    static std::vector<std::filesystem::path> writePastedImageDataURLs(const std::vector<std::string>& dataURLs,
                                                                       const std::string& filenamePrefix,
                                                                       platform::FileSystem& files, Date date,
                                                                       const std::optional<std::filesystem::path>& directory);
    static std::vector<std::filesystem::path> writePastedImages(const std::vector<platform::Bitmap>& images,
                                                                platform::FileSystem& files, Date date,
                                                                const std::optional<std::filesystem::path>& directory,
                                                                const std::string& filenamePrefix);
    // "yyyyMMdd_HHmmss_SSS" in UTC.
    static std::string filenameTimestamp(Date date);
    // "conversation-paste" in the user's own temporary folder "Nuvlo" (see
    // FileSystem::privateTemporaryDirectory), made when absent. Throws std::system_error when that
    // folder cannot be made or is not the user's alone.
    static std::filesystem::path defaultDirectory(platform::FileSystem& files);
};

} // namespace nuvlo
