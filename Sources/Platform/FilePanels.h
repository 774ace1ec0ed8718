// Open and save panels: shown on their own or as a sheet of a window, answering with a modal
// response and the chosen file URLs. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Alert.h"
#include "Platform/Appearance.h"

namespace nuvlo::platform {

class Window;

inline constexpr ModalResponse modalResponseCancel = 0;
inline constexpr ModalResponse modalResponseOK = 1;

class SavePanel {
public:
    using Completion = std::function<void(ModalResponse)>;

    virtual ~SavePanel() = default;

    void setAppearance(std::optional<Appearance> appearance) { appearance_ = appearance; }
    std::optional<Appearance> appearance() const { return appearance_; }
    void setLevel(int level) { level_ = level; }
    int level() const { return level_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& title() const { return title_; }
    // The text shown under the title.
    void setMessage(std::string message) { message_ = std::move(message); }
    const std::string& message() const { return message_; }
    // The default button's text.
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
    const std::string& prompt() const { return prompt_; }
    // Content type identifiers (ContentTypes.h); empty allows every file.
    void setAllowedContentTypes(std::vector<std::string> types) { allowedContentTypes_ = std::move(types); }
    const std::vector<std::string>& allowedContentTypes() const { return allowedContentTypes_; }
    // The file name the panel offers.
    void setNameFieldStringValue(std::string name) { nameFieldStringValue_ = std::move(name); }
    const std::string& nameFieldStringValue() const { return nameFieldStringValue_; }
    // Whether the panel offers to make a new folder.
    void setCanCreateDirectories(bool can) { canCreateDirectories_ = can; }
    bool canCreateDirectories() const { return canCreateDirectories_; }

    // Shows the panel on its own; the completion runs once the user is done.
    virtual void begin(Completion completion) = 0;
    // Shows the panel as a sheet of `window`.
    virtual void beginSheetModal(Window& window, Completion completion) = 0;
    virtual bool isRunning() const = 0;

    // The chosen files, after an OK response.
    virtual std::vector<std::string> urls() const = 0;

private:
    std::optional<Appearance> appearance_;
    int level_ = 0;
    std::string title_;
    std::string message_;
    std::string prompt_;
    std::vector<std::string> allowedContentTypes_;
    std::string nameFieldStringValue_;
    bool canCreateDirectories_ = true;
};

class OpenPanel : public SavePanel {
public:
    void setAllowsMultipleSelection(bool allows) { multipleSelection_ = allows; }
    bool allowsMultipleSelection() const { return multipleSelection_; }
    void setCanChooseDirectories(bool can) { directories_ = can; }
    bool canChooseDirectories() const { return directories_; }
    void setCanChooseFiles(bool can) { files_ = can; }
    bool canChooseFiles() const { return files_; }

private:
    bool multipleSelection_ = false;
    bool directories_ = false;
    bool files_ = true;
};

class FilePanels {
public:
    virtual ~FilePanels() = default;
    virtual std::shared_ptr<OpenPanel> makeOpenPanel() = 0;
    virtual std::shared_ptr<SavePanel> makeSavePanel() = 0;
};

} // namespace nuvlo::platform
