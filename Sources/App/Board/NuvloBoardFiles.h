// Local files for the board's composers: open panels, the workspace folder panel, files dropped
// on the page for the composer the page armed (one drop per arming), and pasted images written to
// files. Every file handed to the page has its folder granted to the page's inline previews.
// Belongs to one board web view; main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Image.h"

namespace nuvlo {

class NuvloBoardWebView;

enum class NuvloBoardFileDropTarget { home, conversation, todoWorkspace, todoReference };

class NuvloBoardFiles {
public:
    static constexpr std::size_t maximumPastedImageCount = 10;
    static constexpr std::size_t maximumPastedImageBytes = platform::Image::maximumPastedBytes;

    // The target whose raw value is exactly `raw`.
    static std::optional<NuvloBoardFileDropTarget> dropTarget(std::string_view raw);

    explicit NuvloBoardFiles(NuvloBoardWebView& board);

    // The file messages; false for any other type.
    bool handle(std::string_view type, const boost::json::object& body);
    // Files dropped on the page outside its embedded surfaces.
    void filesDropped(const std::vector<std::string>& paths);

    const std::optional<NuvloBoardFileDropTarget>& armedFileDropTarget() const { return armed_; }

private:
    void pickFiles(NuvloBoardFileDropTarget target, bool foldersSelectable, const char* title);
    void pickWorkspaceDirectory(const std::string& requestId);
    void savePastedImages(const boost::json::object& body);
    void saveConversationPastedImages(const boost::json::object& body);
    // Off the main thread; the files go to `target`'s composer, a failure to `failureEvent` with
    // `failure`'s fields and the message.
    void writePastedImages(std::vector<std::string> dataURLs, const char* filenamePrefix, NuvloBoardFileDropTarget target,
                           const char* failureEvent, boost::json::object failure);
    static boost::asio::awaitable<void> handPastedImages(std::weak_ptr<NuvloBoardWebView> weak,
                                                         boost::asio::awaitable<std::vector<std::filesystem::path>> writing,
                                                         NuvloBoardFileDropTarget target, std::string failureEvent,
                                                         boost::json::object failure);
    void handFiles(NuvloBoardFileDropTarget target, const std::vector<std::string>& paths);

    NuvloBoardWebView& board_;
    std::optional<NuvloBoardFileDropTarget> armed_;
};

} // namespace nuvlo
