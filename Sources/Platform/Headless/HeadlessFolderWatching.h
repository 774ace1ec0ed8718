// Folder watching on Linux's inotify: a thread per watch waits for the kernel's events and hands
// each to the main thread.
#pragma once

#include <atomic>
#include <cstddef>

#include "Platform/FolderWatching.h"

namespace nuvlo::platform::headless {

class HeadlessFolderWatching final : public FolderWatching {
public:
    std::unique_ptr<FolderWatch> watch(const std::filesystem::path& folder, std::function<void()> onEvent) override;

    // Events handed to the main thread so far, by every watch: lets a test see that the kernel's
    // event for its change has been delivered, whether or not the watcher acted on it.
    std::size_t deliveredEvents() const { return delivered_->load(); }

private:
    std::shared_ptr<std::atomic<std::size_t>> delivered_ = std::make_shared<std::atomic<std::size_t>>(0);
};

} // namespace nuvlo::platform::headless
