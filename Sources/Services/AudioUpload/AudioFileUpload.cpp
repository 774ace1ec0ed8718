#include "Services/AudioUpload/AudioFileUpload.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "Platform/FileSystem.h"
#include "Platform/Runtime/RunOn.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioUpload/MultipartFormBody.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

std::string asciiLowercasedExtension(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// On the background pool, so a large file never holds up the main thread.
boost::asio::awaitable<std::string> readAudioFile(platform::FileSystem& files, std::filesystem::path path)
{
    co_return co_await runtime::runOn(
        runtime::Runtime::current().backgroundExecutor(),
        [](platform::FileSystem& files, std::filesystem::path path) -> boost::asio::awaitable<std::string> {
            auto read = files.readRegularFile(path, maxAudioUploadBytes);
            if (!read)
                throw APIError::connectionFailed("Failed to read audio file: " + read.error().description);
            co_return std::move(read.value().bytes);
        }(files, std::move(path)));
}

} // namespace

std::string_view mimeTypeForFileExtension(std::string_view extension)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> types = {{
        {"mp3", "audio/mpeg"}, {"wav", "audio/wav"}, {"m4a", "audio/m4a"},
        {"aac", "audio/aac"}, {"flac", "audio/flac"}, {"ogg", "audio/ogg"},
    }};
    const auto lower = asciiLowercasedExtension(extension);
    const auto found = std::find_if(types.begin(), types.end(), [&](const auto& type) { return type.first == lower; });
    return found == types.end() ? "application/octet-stream" : found->second;
}

boost::asio::awaitable<std::string> uploadAudioFile(APIClient& client, std::filesystem::path fileURL,
                                                    std::string language, std::optional<std::string> description)
{
    if (!client.isBackendAvailable())
        throw APIError::backendNotAvailable();
    MultipartFormBody form(MultipartFormBody::freshBoundary());
    form.addField("language", language);
    if (description && !description->empty())
        form.addField("description", *description);
    const auto fileName = fileURL.filename().string();
    const auto extension = fileURL.extension().string();
    const auto type = mimeTypeForFileExtension(extension.empty() ? extension : extension.substr(1));
    APIRequest request;
    request.method = "POST";
    request.path = "/transcribe/file";
    request.headers.set("Content-Type", form.contentType());
    request.timeout = 300s;
    request.waitsForBackend = false;
    {
        const auto bytes = co_await readAudioFile(client.fileSystem(), std::move(fileURL));
        request.body = std::move(form).finishWithFile("file", fileName, type, bytes);
    }
    APIResponse answer;
    try {
        answer = co_await client.send(std::move(request));
    } catch (const APIError&) {
        throw;
    } catch (const std::exception&) {
        throw APIError::connectionFailed(std::current_exception());
    }
    if (answer.status >= 400)
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

} // namespace nuvlo
