// Notices changes of a previewed file by watching the folder that holds it: every event there
// (a write, rename or delete of any entry) is one call of the change action, on the main thread;
// the owner decides by the file's revision whether anything changed.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "Platform/FolderWatching.h"

namespace nuvlo {

class AgentTaskPreviewFileObserver {
public:
    // None when the folder cannot be opened for watching.
    static std::unique_ptr<AgentTaskPreviewFileObserver> make(const std::filesystem::path& file, std::function<void()> onChange);

    explicit AgentTaskPreviewFileObserver(std::unique_ptr<platform::FolderWatch> watch);

    // No call of the change action comes after this.
    void stop() { watch_.reset(); }

private:
    std::unique_ptr<platform::FolderWatch> watch_;
};

} // namespace nuvlo
