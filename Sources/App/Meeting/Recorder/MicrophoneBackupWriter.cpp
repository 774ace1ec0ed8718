#include "App/Meeting/Recorder/MicrophoneBackupWriter.h"

#include <future>
#include <span>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/WAVBackupFile.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo::meeting {

namespace {

constexpr const char* backupLogContext = "MicrophoneBackupWriter";

} // namespace

struct MicrophoneBackupWriter::Queue {
    boost::asio::strand<boost::asio::any_io_executor> strand;
};

std::shared_ptr<MicrophoneBackupWriter> MicrophoneBackupWriter::make(std::optional<std::filesystem::path> path)
{
    return std::shared_ptr<MicrophoneBackupWriter>(new MicrophoneBackupWriter(std::move(path)));
}

MicrophoneBackupWriter::MicrophoneBackupWriter(std::optional<std::filesystem::path> path)
    : path_(std::move(path))
    , queue_(std::make_unique<Queue>(Queue{boost::asio::make_strand(runtime::Runtime::current().backgroundExecutor())}))
{
    if (!path_)
        return;
    try {
        file_ = std::make_unique<audio::WAVBackupFile>(*path_, 16'000, 1, audio::WAVBackupFile::Encoding::pcm16);
    } catch (const std::exception& error) {
        DevLogger::shared().error(std::string("The microphone backup could not be made: ") + error.what(), backupLogContext);
        path_.reset();
    }
}

MicrophoneBackupWriter::~MicrophoneBackupWriter() = default;

void MicrophoneBackupWriter::write(std::shared_ptr<const std::string> pcm16, std::function<void()> then)
{
    boost::asio::post(queue_->strand, [self = shared_from_this(), pcm16 = std::move(pcm16), then = std::move(then),
                                       kept = runtime::Runtime::current().keepUntilDone()] {
        self->append(*pcm16);
        then();
    });
}

void MicrophoneBackupWriter::append(const std::string& pcm16)
{
    if (!file_ || pcm16.empty())
        return;
    std::vector<std::int16_t> samples(pcm16.size() / 2);
    for (std::size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned char>(pcm16[2 * index]))
                                                   | (static_cast<std::uint16_t>(static_cast<unsigned char>(pcm16[2 * index + 1])) << 8));
    const auto failure = file_->append(std::span<const std::int16_t>(samples));
    if (failure && !failing_)
        DevLogger::shared().error("Writing the microphone backup failed: " + *failure, backupLogContext);
    failing_ = failure.has_value();
}

void MicrophoneBackupWriter::whenFlushed(std::function<void()> handler)
{
    boost::asio::post(queue_->strand, [self = shared_from_this(), handler = std::move(handler),
                                       kept = runtime::Runtime::current().keepUntilDone()] { handler(); });
}

void MicrophoneBackupWriter::finish()
{
    std::promise<void> done;
    auto finished = done.get_future();
    whenFlushed([&done] { done.set_value(); });
    finished.wait();
}

} // namespace nuvlo::meeting
