// Sends an audio file the user picked to the backend for transcription, as one multipart form.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

// The file part's content type by extension (any letter case); "application/octet-stream" else.
std::string_view mimeTypeForFileExtension(std::string_view extension);

// A larger file is refused before anything is read whole: the form is built in memory.
inline constexpr std::size_t maxAudioUploadBytes = std::size_t(1) << 30;

// POST /transcribe/file with the parts "language", "description" (only when not empty) and "file".
// Fails at once with APIError::backendNotAvailable while the backend is not known to be up; an
// unreadable file fails with APIError::connectionFailed ("Failed to read audio file: …") and
// sends nothing. Any status below 400 returns the answer's body; 400 and above fail with
// APIError::serverError. The file itself is only ever read.
boost::asio::awaitable<std::string> uploadAudioFile(APIClient& client, std::filesystem::path fileURL,
                                                    std::string language, std::optional<std::string> description);

} // namespace nuvlo
