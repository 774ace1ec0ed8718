// The floating model-download panel at the bottom right of the screen.
#pragma once

#include <memory>
#include <vector>

#include "App/ModelDownload/ModelDownloadActivityResponse.h"
#include "Support/Windows/CornerPanel.h"

namespace nuvlo {

class ModelDownloadWindowController {
public:
    static constexpr platform::Size panelSize{360, 240};

    // Brings the panel to the front, making it on first use.
    void show();
    // Orders the panel out and forgets it; nothing without a panel.
    void dismiss();
    // The downloads the panel lists, in the backend's order.
    void apply(std::vector<ModelDownloadActivityEntry> entries) { entries_ = std::move(entries); }
    const std::vector<ModelDownloadActivityEntry>& entries() const { return entries_; }

    // None until first shown.
    std::shared_ptr<platform::Window> panel() const { return panel_ ? panel_->window() : nullptr; }

private:
    std::unique_ptr<CornerPanel> panel_;
    std::vector<ModelDownloadActivityEntry> entries_;
};

} // namespace nuvlo
