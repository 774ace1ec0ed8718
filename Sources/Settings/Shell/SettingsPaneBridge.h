// What every pane of the settings page shares: its own script-message handler on the one settings
// web view (registered through a weak handler, so the web view never keeps the bridge alive), the
// checks on each message, the ready message, and the events it sends to the pane's page object.
// Only main-frame messages of the trusted settings page are read. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo::platform {
class WebView;
struct ScriptMessage;
} // namespace nuvlo::platform

namespace nuvlo {

class SettingsPaneBridge : public std::enable_shared_from_this<SettingsPaneBridge> {
public:
    using Body = boost::json::object;

    virtual ~SettingsPaneBridge();
    SettingsPaneBridge(const SettingsPaneBridge&) = delete;
    SettingsPaneBridge& operator=(const SettingsPaneBridge&) = delete;

    // Makes the bridge and registers its handler name on the web view's content controller.
    template <class Bridge>
    static std::shared_ptr<Bridge> make(std::shared_ptr<platform::WebView> webView)
    {
        auto bridge = std::shared_ptr<Bridge>(new Bridge(std::move(webView)));
        bridge->registerHandler();
        return bridge;
    }

    // None once the handler is off: a bridge still held then keeps no page alive.
    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    const std::string& handlerName() const { return handlerName_; }
    // "window.<object> && window.<object>.onEvent", the object being the handler name without "Bridge".
    const std::string& pageFunction() const { return pageFunction_; }
    // Takes the handler name off the content controller and lets the web view go; releasing the
    // bridge alone does neither. Whatever the bridge sends afterwards goes nowhere.
    void unregisterHandler();

    // One intent of a table: its type, the key of its value, and the bridge's callback for it.
    template <class Bridge, class Callback>
    struct IntentRow {
        std::string_view type;
        std::string_view key;
        Callback Bridge::*callback;
    };

    std::function<void()> onReady;
    std::function<void(const std::string& type)> onMalformedIntent;

    // Calls `expression(event)` with the one argument as `event`; anything but one argument sends nothing.
    void callJS(std::string_view expression, std::vector<boost::json::value> args) const;
    // {"type": "init", payload…, "protocolVersion": 1}
    void sendInit(Body payload) const;
    // {"type": "snapshot", payload…}
    void sendSnapshot(Body payload) const;
    // "message" only when one is given.
    void sendIntentResult(const std::string& requestId, const std::string& status,
                          const std::optional<std::string>& message = std::nullopt) const;
    void sendLoadError(const std::string& message) const;
    // One event to the pane's page object.
    void sendEvent(Body event) const;

    // How a pane reads the ready message's "protocolVersion": a JSON number equal to 1, or one
    // whose value with the fraction dropped is 1 (1.5 passes, 2 and 0.9 do not).
    enum class VersionRule { exactlyOne, wholePartOne };
    static bool isProtocolVersionOne(const Body& body, VersionRule rule = VersionRule::exactlyOne);
    static std::optional<std::string> stringValue(const Body& body, std::string_view key);
    static const Body* objectValue(const Body& body, std::string_view key);
    static std::optional<bool> boolValue(const Body& body, std::string_view key);
    // A number (integer or not) as a double; none for anything else.
    static std::optional<double> numberValue(const Body& body, std::string_view key);
    // A number with its fraction dropped, held to the 64-bit range; none for anything else.
    static std::optional<std::int64_t> integerValue(const Body& body, std::string_view key);

protected:
    SettingsPaneBridge(std::shared_ptr<platform::WebView> webView, std::string handlerName,
                       VersionRule readyVersion = VersionRule::exactlyOne);

    // A message that passed the common checks, by its "type". The default reads "reactReady" and
    // hands every other type to handleIntent().
    virtual void handleMessage(const std::string& type, const Body& body);
    // The pane's own intents; the default knows none.
    virtual void handleIntent(const std::string& type, const Body& body);
    // Reports `type` as malformed, when a callback is set.
    void malformed(const std::string& type) const;

    // The row of `type` fires its callback with the request id and the body's value under the
    // row's key, read by `read`, when `accepts` takes it; otherwise the intent is malformed. False
    // when no row has the type.
    template <class Bridge, class Rows, class Read, class Accepts>
    bool fireRow(Bridge& bridge, const Rows& rows, const std::string& type, const std::string& requestId, const Body& body,
                 Read read, Accepts accepts)
    {
        for (const auto& row : rows) {
            if (row.type != type)
                continue;
            const auto value = read(body, row.key);
            if (value && accepts(row.key, *value))
                fire(bridge.*row.callback, requestId, *value);
            else
                malformed(type);
            return true;
        }
        return false;
    }

    // Runs `callback` with `args` when it is set.
    template <class Callback, class... Args>
    static void fire(const Callback& callback, Args&&... args)
    {
        if (callback)
            callback(std::forward<Args>(args)...);
    }

    // Registers the weak handler; once, right after the bridge is made.
    void registerHandler();

private:
    void handleScriptMessage(const platform::ScriptMessage& message);

    std::shared_ptr<platform::WebView> webView_;
    std::string handlerName_;
    std::string pageFunction_;
    std::optional<std::string> trustedRoot_;
    VersionRule readyVersion_;
};

} // namespace nuvlo
