// The process as Linux sees it, or, for tests, a made-up one whose streams are captured.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "Platform/ProcessInfo.h"

namespace nuvlo::platform::headless {

// Writes to a file descriptor (1 or 2 for the real process).
class DescriptorOutputStream final : public OutputStream {
public:
    explicit DescriptorOutputStream(int fd);
    void write(std::string_view text) override;

private:
    int fd_;
};

class DescriptorInputStream final : public InputStream {
public:
    explicit DescriptorInputStream(int fd);
    std::string read(std::size_t maximum) override;

private:
    int fd_;
};

// Keeps what is written, for tests to read back.
class CapturedOutputStream final : public OutputStream {
public:
    void write(std::string_view text) override;
    std::string text() const;
    // Forgets what was written so far.
    void clear();

private:
    mutable std::mutex mutex_;
    std::string text_;
};

// Hands out fixed text, then the end of the stream.
class TextInputStream final : public InputStream {
public:
    explicit TextInputStream(std::string text = {});
    std::string read(std::size_t maximum) override;

private:
    std::mutex mutex_;
    std::string text_;
};

class HeadlessProcessInfo final : public ProcessInfo {
public:
    using Environment = std::map<std::string, std::string, std::less<>>;

    // The running process: its real arguments, environment and standard streams.
    static std::unique_ptr<HeadlessProcessInfo> current(int argc, const char* const* argv);
    // A process for tests: the given arguments and environment, captured output, fixed input.
    static std::unique_ptr<HeadlessProcessInfo> forTesting(std::vector<std::string> arguments,
                                                           Environment environment, std::string input = {});

    const std::vector<std::string>& arguments() const override { return arguments_; }
    std::optional<std::string> environmentValue(std::string_view name) const override;
    void setEnvironmentValue(std::string name, std::string value) { environment_[std::move(name)] = std::move(value); }
    std::filesystem::path homeDirectory() const override;
    // The real working directory unless a test sets another.
    std::filesystem::path currentDirectory() const override;
    void setCurrentDirectory(std::filesystem::path directory) { currentDirectory_ = std::move(directory); }
    std::int64_t processIdentifier() const override;
    std::uint32_t userID() const override;
    // 15.0 unless a test sets another.
    OperatingSystemVersion operatingSystemVersion() const override { return systemVersion_; }
    void setOperatingSystemVersion(OperatingSystemVersion version) { systemVersion_ = version; }
    // Nominal unless a test sets another; a change is posted on the installed notification centre.
    ThermalState thermalState() const override { return thermalState_; }
    void setThermalState(ThermalState state);

    InputStream& standardInput() override { return *input_; }
    OutputStream& standardOutput() override { return *output_; }
    OutputStream& standardError() override { return *error_; }

    // The captured streams of a process made by forTesting (null for the real process).
    CapturedOutputStream* capturedOutput() const { return capturedOutput_; }
    CapturedOutputStream* capturedError() const { return capturedError_; }

private:
    HeadlessProcessInfo(std::vector<std::string> arguments, Environment environment);

    std::vector<std::string> arguments_;
    Environment environment_;
    std::unique_ptr<InputStream> input_;
    std::unique_ptr<OutputStream> output_;
    std::unique_ptr<OutputStream> error_;
    CapturedOutputStream* capturedOutput_ = nullptr;
    CapturedOutputStream* capturedError_ = nullptr;
    OperatingSystemVersion systemVersion_{15, 0, 0};
    ThermalState thermalState_ = ThermalState::nominal;
    std::optional<std::filesystem::path> currentDirectory_;
};

} // namespace nuvlo::platform::headless
