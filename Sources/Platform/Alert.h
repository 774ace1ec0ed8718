// Modal alerts. A modal run is awaited on the main thread; the event loop keeps running meanwhile,
// so timers and probes can end the run from outside with a code of their own (stopModal).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

namespace nuvlo::platform {

class Window;

enum class AlertStyle { warning, informational, critical };

using ModalResponse = long;

// The response of the first button; each further button answers one more.
inline constexpr ModalResponse firstButtonResponse = 1000;

struct AlertButton {
    std::string title;
    bool hasDestructiveAction = false;
};

class Alert {
public:
    virtual ~Alert() = default;

    void setStyle(AlertStyle style) { style_ = style; }
    AlertStyle style() const { return style_; }
    void setMessageText(std::string text) { messageText_ = std::move(text); }
    const std::string& messageText() const { return messageText_; }
    void setInformativeText(std::string text) { informativeText_ = std::move(text); }
    const std::string& informativeText() const { return informativeText_; }

    // Returns the response that choosing this button gives.
    ModalResponse addButton(std::string title, bool hasDestructiveAction = false)
    {
        buttons_.push_back({std::move(title), hasDestructiveAction});
        return firstButtonResponse + ModalResponse(buttons_.size() - 1);
    }
    const std::vector<AlertButton>& buttons() const { return buttons_; }

    // Shows the alert application-modally until a button is chosen or stopModal ends it;
    // the window is off the screen when the run completes. Throws std::logic_error when already running.
    virtual boost::asio::awaitable<ModalResponse> runModal() = 0;
    // Shows the alert as a sheet on `window` until a button is chosen or stopModal ends it; the
    // sheet is gone when the run completes. Throws std::logic_error when already running.
    virtual boost::asio::awaitable<ModalResponse> beginSheetModal(std::shared_ptr<Window> window) = 0;
    // Ends a running modal run with `code`; does nothing when none runs.
    virtual void stopModal(ModalResponse code) = 0;
    virtual bool isRunning() const = 0;

private:
    AlertStyle style_ = AlertStyle::warning;
    std::string messageText_;
    std::string informativeText_;
    std::vector<AlertButton> buttons_;
};

class AlertFactory {
public:
    virtual ~AlertFactory() = default;
    virtual std::shared_ptr<Alert> makeAlert() = 0;
};

} // namespace nuvlo::platform
