// The one serial writer of a recording's microphone backup: each converted block is appended to
// the 16 kHz mono 16-bit file and only then handed on, so whatever the backend can acknowledge
// is already on disk, while the capture thread never waits for the disk. Without a file (none
// could be made) the blocks are handed on all the same.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nuvlo::audio {
class WAVBackupFile;
}

namespace nuvlo::meeting {

class MicrophoneBackupWriter : public std::enable_shared_from_this<MicrophoneBackupWriter> {
public:
    // A file at `path`; a file that cannot be made is logged and the writer goes on without one.
    static std::shared_ptr<MicrophoneBackupWriter> make(std::optional<std::filesystem::path> path);
    ~MicrophoneBackupWriter();

    const std::optional<std::filesystem::path>& path() const { return path_; }

    // From any thread; `then` runs on the writer after the append, in the order of the calls.
    void write(std::shared_ptr<const std::string> pcm16, std::function<void()> then);
    // Runs `handler` on the writer once everything written before has been handed on.
    void whenFlushed(std::function<void()> handler);
    // Blocks until everything written before has been handed on.
    void finish();

private:
    struct Queue;
    explicit MicrophoneBackupWriter(std::optional<std::filesystem::path> path);
    void append(const std::string& pcm16);

    std::optional<std::filesystem::path> path_;
    std::unique_ptr<audio::WAVBackupFile> file_;
    std::unique_ptr<Queue> queue_;
    // Failures are logged once per run of them.
    bool failing_ = false;
};

} // namespace nuvlo::meeting
