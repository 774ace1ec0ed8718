// The audio-file upload against the stand-in backend: the form byte for byte, the answers, and
// files that cannot be read.
#include <gtest/gtest.h>

#include <regex>

#include "Services/AudioUpload/AudioFileUpload.h"
#include "Support/BackendClientTest.h"

namespace nuvlo {
namespace {

namespace fs = std::filesystem;
using platform::headless::FileOperation;
using testing::ScriptedAnswer;

// Bytes no text form would keep: NUL, CR LF, a lone boundary-like line and high bytes.
const std::string audioBytes = std::string("ID3\0\x01\r\n--Boundary-\r\n\xff\xfe", 19);

class AudioFileUploadTests : public testing::BackendClientTest {
protected:
    AudioFileUploadTests()
    {
        backend->script("POST", "/transcribe/file", {ScriptedAnswer::json(200, R"({"text":"hello"})")});
        run(client().updatePortAndCheckStatus());
    }

    // The one upload the stand-in received.
    testing::RecordedRequest onlyUpload() const
    {
        const auto uploads = requestsTo("/transcribe/file");
        EXPECT_EQ(uploads.size(), 1u);
        return uploads.empty() ? testing::RecordedRequest{} : uploads.front();
    }

    // The boundary of the upload's Content-Type, checked for its form.
    static std::string boundaryOf(const testing::RecordedRequest& upload)
    {
        const auto contentType = upload.headers.get("Content-Type").value_or("");
        static const std::regex form("multipart/form-data; boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})");
        std::smatch match;
        EXPECT_TRUE(std::regex_match(contentType, match, form)) << contentType;
        return match.size() == 2 ? match[1].str() : "";
    }

    // Three boundary lines for two parts, one more per further part.
    static std::size_t boundaryLines(const std::string& body, const std::string& boundary)
    {
        std::size_t count = 0;
        for (auto at = body.find("--" + boundary); at != std::string::npos; at = body.find("--" + boundary, at + 1))
            ++count;
        return count;
    }
};

TEST_F(AudioFileUploadTests, FormGoesOutByteForByteWithItsPartsInOrder)
{
    const auto file = home.write("picked/Interview.MP3", audioBytes);
    auto task = run(uploadAudioFile(client(), file, "de", "Weekly sync"));
    EXPECT_EQ(task.value(), R"({"text":"hello"})");

    const auto upload = onlyUpload();
    const auto boundary = boundaryOf(upload);
    const std::string expected = "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"language\"\r\n\r\nde\r\n"
        "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"description\"\r\n\r\nWeekly sync\r\n"
        "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"Interview.MP3\"\r\n"
        "Content-Type: audio/mpeg\r\n\r\n" + audioBytes + "\r\n"
        "--" + boundary + "--\r\n";
    EXPECT_EQ(upload.body, expected);
    EXPECT_TRUE(upload.raw.ends_with("\r\n\r\n" + expected));
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.headers.get("Content-Length"), std::to_string(expected.size()));
    EXPECT_EQ(upload.headers.get("X-Nuvlo-Token"), hostToken);
    // The picked file is only read.
    EXPECT_EQ(fs::file_size(file), audioBytes.size());
}

TEST_F(AudioFileUploadTests, EachUploadHasAFreshBoundary)
{
    const auto file = home.write("a.wav", "RIFF");
    run(uploadAudioFile(client(), file, "en", std::nullopt));
    run(uploadAudioFile(client(), file, "en", std::nullopt));
    const auto uploads = requestsTo("/transcribe/file");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_NE(boundaryOf(uploads[0]), boundaryOf(uploads[1]));
}

TEST_F(AudioFileUploadTests, WithoutADescriptionTheFormHasTwoParts)
{
    const auto file = home.write("memo.m4a", "m4a");
    for (const auto& description : {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(description ? "empty description" : "no description");
        run(uploadAudioFile(client(), file, "", description)).value();
        const auto upload = requestsTo("/transcribe/file").back();
        const auto boundary = boundaryOf(upload);
        EXPECT_EQ(boundaryLines(upload.body, boundary), 3u);
        EXPECT_EQ(upload.body.find("name=\"description\""), std::string::npos);
        // An empty language is still a field.
        EXPECT_TRUE(upload.body.starts_with("--" + boundary + "\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\n\r\n--"));
    }
}

TEST_F(AudioFileUploadTests, ContentTypeFollowsTheExtensionInAnyCase)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"mp3", "audio/mpeg"}, {"MP3", "audio/mpeg"}, {"wav", "audio/wav"}, {"m4a", "audio/m4a"},
        {"aac", "audio/aac"}, {"Flac", "audio/flac"}, {"ogg", "audio/ogg"},
        {"opus", "application/octet-stream"}, {"", "application/octet-stream"}, {"mp3.txt", "application/octet-stream"},
    };
    for (const auto& [extension, type] : cases)
        EXPECT_EQ(mimeTypeForFileExtension(extension), type) << extension;

    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"x.opus", "application/octet-stream"}, {"recording", "application/octet-stream"}}) {
        run(uploadAudioFile(client(), home.write(name, "bytes"), "en", std::nullopt)).value();
        const auto uploads = requestsTo("/transcribe/file");
        ASSERT_FALSE(uploads.empty());
        EXPECT_NE(uploads.back().body.find("filename=\"" + name + "\"\r\nContent-Type: " + type + "\r\n\r\nbytes\r\n"),
                  std::string::npos) << name;
    }
}

TEST_F(AudioFileUploadTests, QuotesAndLineBreaksInTheFileNameCannotForgeHeaders)
{
    const auto file = home.write("a\".mp3\r\nContent-Type: text-html\n.wav", "x");
    run(uploadAudioFile(client(), file, "en", std::nullopt)).value();
    const auto upload = onlyUpload();
    EXPECT_NE(upload.body.find("filename=\"a%22.mp3%0D%0AContent-Type: text-html%0A.wav\"\r\nContent-Type: audio/wav\r\n"),
              std::string::npos) << upload.body;
}

TEST_F(AudioFileUploadTests, AnswersBelow400ReturnTheirBodyAndOthersFail)
{
    struct Case {
        ScriptedAnswer answer;
        std::string outcome;
    };
    const std::vector<Case> cases = {
        {ScriptedAnswer::json(201, R"({"id":"t1"})"), R"({"id":"t1"})"},
        {ScriptedAnswer::text(202, "queued"), "queued"},
        {ScriptedAnswer::json(400, R"({"detail":"Unsupported format"})"), "The Nuvlo backend returned an error (HTTP 400)."},
        {ScriptedAnswer::json(503, "{}"), "The Nuvlo backend returned an error (HTTP 503)."},
        {ScriptedAnswer::garbageBytes("SSH-2.0\r\n\r\n"), "The Nuvlo backend returned a response that could not be understood."},
    };
    const auto file = home.write("a.flac", "fLaC");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        backend->script("POST", "/transcribe/file", {c.answer});
        auto task = run(uploadAudioFile(client(), file, "en", std::nullopt));
        EXPECT_EQ(task.failed() ? failure(task) : task.value(), c.outcome);
    }
    backend->script("POST", "/transcribe/file", {ScriptedAnswer::dropped()});
    auto dropped = run(uploadAudioFile(client(), file, "en", std::nullopt));
    EXPECT_EQ(dropped.failureAs<APIError>().value().kind(), APIError::Kind::connectionFailed);
}

TEST_F(AudioFileUploadTests, AFileThatCannotBeReadSendsNothing)
{
    const auto unreadable = home.write("locked.mp3", "x");
    fileSystem->injectFault(unreadable, FileOperation::read);
    const auto folder = home.path() / "picked-folder.mp3";
    fs::create_directories(folder);
    for (const auto& path : {unreadable, home.path() / "deleted-after-picking.wav", folder}) {
        SCOPED_TRACE(path.filename().string());
        auto task = run(uploadAudioFile(client(), path, "en", "notes"));
        const auto error = task.failureAs<APIError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), APIError::Kind::connectionFailed);
        EXPECT_TRUE(error->message().starts_with("Could not reach the Nuvlo backend: Failed to read audio file: "))
            << error->message();
    }
    EXPECT_TRUE(requestsTo("/transcribe/file").empty());
    fileSystem->removeFaults();
    EXPECT_EQ(fileSystem->readFile(unreadable).value(), "x");
}

TEST_F(AudioFileUploadTests, BackendNotKnownToBeUpFailsAtOnceWithoutReadingTheFile)
{
    backend->script("GET", "/health", {ScriptedAnswer::json(503, "{}")});
    run(client().updatePortAndCheckStatus());
    ASSERT_FALSE(client().isBackendAvailable());
    backend->script("GET", "/health", {ScriptedAnswer::json(200, "{}")});
    const auto file = home.write("a.mp3", "x");
    fileSystem->injectFault(file, FileOperation::read);
    const auto healthChecks = requestsTo("/health").size();
    const auto before = env.clock().now();
    auto task = run(uploadAudioFile(client(), file, "en", std::nullopt));
    EXPECT_EQ(task.failureAs<APIError>().value().kind(), APIError::Kind::backendNotAvailable);
    EXPECT_EQ(env.clock().now(), before);
    EXPECT_EQ(requestsTo("/health").size(), healthChecks);
    EXPECT_TRUE(requestsTo("/transcribe/file").empty());
}

} // namespace
} // namespace nuvlo
