// Stores images pasted into a page as PNG files, for every window that takes pastes: checks and
// decodes the page's data URLs, converts each image to PNG and writes one file per image, new and
// readable by the user alone, into a folder under the user's own temporary folder. Nothing is
// written unless every pasted image is valid. Each file's name is claimed by the call that writes
// it, so two pastes in one millisecond (two windows, two clients) get a file each.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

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

    // The files' paths in input order, named "<prefix>_<timestamp>_<n>.png" with n from 1, each the
    // next n no file has. Images are decoded and converted one at a time (see Bitmap's pixel
    // budget). Throws PasteImageError, std::system_error when the folder or a file cannot be
    // written, or a cancellation when `stop` is requested between steps; then the files this call
    // made are removed, and only those.
    static std::vector<std::filesystem::path> writePastedImageDataURLs(const std::vector<std::string>& dataURLs,
                                                                       const std::string& filenamePrefix,
                                                                       platform::FileSystem& files, Date date,
                                                                       const std::optional<std::filesystem::path>& directory,
                                                                       std::stop_token stop = {});
    // The same on the background pool, the caller resuming on its own executor with the paths or
    // the error, so a paste never holds the main thread; the environment's file system writes.
    // Cancelling the caller stops the work at its next step.
    static boost::asio::awaitable<std::vector<std::filesystem::path>> writeInBackground(
        std::vector<std::string> dataURLs, std::string filenamePrefix, Date date,
        std::optional<std::filesystem::path> directory);
    // "yyyyMMdd_HHmmss_SSS" in UTC.
    static std::string filenameTimestamp(Date date);
    // "conversation-paste" in the user's own temporary folder "Nuvlo" (see
    // FileSystem::privateTemporaryDirectory), made when absent. Throws std::system_error when that
    // folder cannot be made or is not the user's alone.
    static std::filesystem::path defaultDirectory(platform::FileSystem& files);
};

} // namespace nuvlo
