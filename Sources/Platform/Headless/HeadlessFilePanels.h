// Open and save panels in memory. Tests play the user: they choose files in a running panel or
// cancel it, and read how it was shown (on its own or as a sheet, at which level).
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Platform/FilePanels.h"
#include "Platform/Window.h"

namespace nuvlo::platform::headless {

template <class Base>
class HeadlessFilePanel final : public Base {
public:
    using Completion = SavePanel::Completion;

    void begin(Completion completion) override { start(std::move(completion), std::nullopt); }
    void beginSheetModal(Window& window, Completion completion) override
    {
        start(std::move(completion), window.windowNumber());
    }
    bool isRunning() const override { return static_cast<bool>(completion_); }
    std::vector<std::string> urls() const override { return urls_; }

    // The user's answer; the completion runs at once. Throws std::logic_error when not running.
    void choose(std::vector<std::string> urls)
    {
        urls_ = std::move(urls);
        finish(modalResponseOK);
    }
    void cancel() { finish(modalResponseCancel); }

    // The window the panel was a sheet of; none when it was shown on its own.
    std::optional<int> sheetWindowNumber() const { return sheetOf_; }
    std::size_t beginCount() const { return begins_; }

private:
    void start(Completion completion, std::optional<int> sheetOf)
    {
        if (completion_)
            throw std::logic_error("the panel is already running");
        completion_ = std::move(completion);
        sheetOf_ = sheetOf;
        ++begins_;
    }

    void finish(ModalResponse response)
    {
        if (!completion_)
            throw std::logic_error("the panel is not running");
        auto completion = std::exchange(completion_, nullptr);
        completion(response);
    }

    Completion completion_;
    std::vector<std::string> urls_;
    std::optional<int> sheetOf_;
    std::size_t begins_ = 0;
};

using HeadlessOpenPanel = HeadlessFilePanel<OpenPanel>;
using HeadlessSavePanel = HeadlessFilePanel<SavePanel>;

class HeadlessFilePanels final : public FilePanels {
public:
    std::shared_ptr<OpenPanel> makeOpenPanel() override;
    std::shared_ptr<SavePanel> makeSavePanel() override;

    // Every panel made, oldest first.
    const std::vector<std::shared_ptr<HeadlessOpenPanel>>& openPanels() const { return openPanels_; }
    const std::vector<std::shared_ptr<HeadlessSavePanel>>& savePanels() const { return savePanels_; }

private:
    std::vector<std::shared_ptr<HeadlessOpenPanel>> openPanels_;
    std::vector<std::shared_ptr<HeadlessSavePanel>> savePanels_;
};

} // namespace nuvlo::platform::headless
