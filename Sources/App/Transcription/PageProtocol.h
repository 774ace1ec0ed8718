// The page protocol of the dictation widget and the upload window (version 1): the ready check,
// the state events and the signature that tells whether a state changed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo::platform {
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

struct PageProtocol {
    static constexpr std::int64_t version = 1;
    // The folder of both pages in the bundle's resources.
    static constexpr const char* assetFolderName = "TranscriptionWidgetWebAssets";

    // The assets folder, standardised; none when the bundle has no resource folder.
    static std::optional<std::filesystem::path> assetsFolder();
    // Loads the page at `pagePath` in the assets folder, which the page may read; a missing page
    // is not loaded.
    static void loadPage(platform::WebView& webView, std::string_view pagePath);
    // The message comes from the main frame of a page in the assets folder.
    static bool isFromTrustedPage(const platform::ScriptMessage& message);

    struct Message {
        std::string_view type;
        const boost::json::object& body;
    };
    // A message to `handlerName` from the trusted page with a body the page may send; none otherwise.
    static std::optional<Message> accept(const platform::ScriptMessage& message, std::string_view handlerName);
    // A message body the page may send: an object with a text "type"; none otherwise.
    static std::optional<std::string_view> messageType(const boost::json::object& body);
    // "protocolVersion" is a number equal to 1.
    static bool isCurrentVersion(const boost::json::object& body);
    // The state with "type", "revision" and "protocolVersion" set over any keys of those names.
    static boost::json::object stateEvent(std::string_view type, std::int64_t revision, boost::json::object payload);
    // {"type": "init", "protocolVersion": 1, "theme": theme}.
    static boost::json::object initEvent(boost::json::object theme);
    // The compact JSON of `value` with the keys of every object sorted; none when it has no JSON form.
    static std::optional<std::string> sortedSignature(const boost::json::value& value);
};

} // namespace nuvlo
