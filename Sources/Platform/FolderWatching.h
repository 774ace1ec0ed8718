// Change notification for a folder: every change to its entries, or to the contents of a file
// in it (written, renamed, deleted), is told to the main thread, one call per event.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace nuvlo::platform {

// Watching stops when the watch is released; no call comes after that.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
};

class FolderWatching {
public:
    virtual ~FolderWatching() = default;
    // None when the folder cannot be opened for event notification. `onEvent` runs on the main thread.
    virtual std::unique_ptr<FolderWatch> watch(const std::filesystem::path& folder, std::function<void()> onEvent) = 0;
};

} // namespace nuvlo::platform
