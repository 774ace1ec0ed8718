#include "Platform/Headless/HeadlessProcessInfo.h"

#include <algorithm>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>

#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"

extern char** environ;

namespace nuvlo::platform::headless {

DescriptorOutputStream::DescriptorOutputStream(int fd)
    : fd_(fd)
{
}

void DescriptorOutputStream::write(std::string_view text)
{
    while (!text.empty()) {
        ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return; // a closed stream swallows the text, as the platform's does
        text.remove_prefix(std::size_t(written));
    }
}

DescriptorInputStream::DescriptorInputStream(int fd)
    : fd_(fd)
{
}

std::string DescriptorInputStream::read(std::size_t maximum)
{
    std::string buffer(maximum, '\0');
    ssize_t count;
    do {
        count = ::read(fd_, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    buffer.resize(count > 0 ? std::size_t(count) : 0);
    return buffer;
}

void CapturedOutputStream::write(std::string_view text)
{
    std::lock_guard lock(mutex_);
    text_.append(text);
}

std::string CapturedOutputStream::text() const
{
    std::lock_guard lock(mutex_);
    return text_;
}

void CapturedOutputStream::clear()
{
    std::lock_guard lock(mutex_);
    text_.clear();
}

TextInputStream::TextInputStream(std::string text)
    : text_(std::move(text))
{
}

std::string TextInputStream::read(std::size_t maximum)
{
    std::lock_guard lock(mutex_);
    std::size_t count = std::min(maximum, text_.size());
    std::string chunk = text_.substr(0, count);
    text_.erase(0, count);
    return chunk;
}

HeadlessProcessInfo::HeadlessProcessInfo(std::vector<std::string> arguments, Environment environment)
    : arguments_(std::move(arguments))
    , environment_(std::move(environment))
{
}

std::unique_ptr<HeadlessProcessInfo> HeadlessProcessInfo::current(int argc, const char* const* argv)
{
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        auto equals = text.find('=');
        if (equals != std::string_view::npos)
            environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    std::unique_ptr<HeadlessProcessInfo> process(
        new HeadlessProcessInfo(std::vector<std::string>(argv, argv + argc), std::move(environment)));
    process->input_ = std::make_unique<DescriptorInputStream>(STDIN_FILENO);
    process->output_ = std::make_unique<DescriptorOutputStream>(STDOUT_FILENO);
    process->error_ = std::make_unique<DescriptorOutputStream>(STDERR_FILENO);
    return process;
}

std::unique_ptr<HeadlessProcessInfo> HeadlessProcessInfo::forTesting(std::vector<std::string> arguments,
                                                                     Environment environment, std::string input)
{
    std::unique_ptr<HeadlessProcessInfo> process(new HeadlessProcessInfo(std::move(arguments), std::move(environment)));
    auto output = std::make_unique<CapturedOutputStream>();
    auto error = std::make_unique<CapturedOutputStream>();
    process->capturedOutput_ = output.get();
    process->capturedError_ = error.get();
    process->input_ = std::make_unique<TextInputStream>(std::move(input));
    process->output_ = std::move(output);
    process->error_ = std::move(error);
    return process;
}

std::optional<std::string> HeadlessProcessInfo::environmentValue(std::string_view name) const
{
    auto found = environment_.find(name);
    if (found == environment_.end())
        return std::nullopt;
    return found->second;
}

std::filesystem::path HeadlessProcessInfo::homeDirectory() const
{
    if (auto home = environmentValue("HOME"); home && !home->empty())
        return *home;
    if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        return account->pw_dir;
    return "/";
}

std::filesystem::path HeadlessProcessInfo::currentDirectory() const
{
    if (currentDirectory_)
        return *currentDirectory_;
    std::error_code code;
    auto directory = std::filesystem::current_path(code);
    return code ? std::filesystem::path("/") : directory;
}

std::int64_t HeadlessProcessInfo::processIdentifier() const { return ::getpid(); }

std::uint32_t HeadlessProcessInfo::userID() const { return ::getuid(); }

void HeadlessProcessInfo::setThermalState(ThermalState state)
{
    if (state == thermalState_)
        return;
    thermalState_ = state;
    if (hasEnvironment() && environment().notifications)
        environment().notifications->post(thermalStateDidChangeNotification);
}

} // namespace nuvlo::platform::headless
