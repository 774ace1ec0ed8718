// The application object: the event loop, activation, termination, main menu, Dock icon and the
// Apple events sent to the application. Every call and every delegate hook happens on the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {

class Menu;

enum class ActivationPolicy { regular, accessory, prohibited };

// An Apple event as the application receives it: its class and identifier (four-character codes,
// "GURL" and "GURL" for a URL handed to the application) and its direct-object parameter, when it
// has one, as the sender gave it (a text, or a value of another kind).
struct AppleEvent {
    std::string eventClass;
    std::string eventID;
    std::optional<boost::json::value> directObject;
};

using AppleEventHandler = std::function<void(const AppleEvent& event)>;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Runs once, from the event loop, after run() started it.
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationDidBecomeActive() {}
    // Asked at each terminate request; false keeps the application running.
    virtual bool applicationShouldTerminate() { return true; }
    // The last hook; the event loop stops when it returns.
    virtual void applicationWillTerminate() {}
};

class Application {
public:
    virtual ~Application() = default;

    virtual void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) = 0;
    virtual std::shared_ptr<ApplicationDelegate> delegate() const = 0;

    // Launches and runs the main event loop until a terminate request goes through.
    // SIGINT and SIGTERM are terminate requests.
    virtual void run() = 0;
    // Asks the delegate, then runs the will-terminate hook and stops the loop. A request made
    // while one is going through is ignored.
    virtual void terminate() = 0;
    virtual bool isTerminated() const = 0;

    virtual void setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() const = 0;

    // Brings the application to the front; becoming active calls the delegate's hook.
    virtual void activate(bool ignoringOtherApps) = 0;
    virtual bool isActive() const = 0;

    virtual bool isHidden() const = 0;
    // Called with true when the application is hidden and false when it is shown again.
    [[nodiscard]] virtual runtime::Subscription observeHidden(std::function<void(bool hidden)> handler) = 0;

    // The system's alert sound.
    virtual void beep() = 0;

    virtual void setMainMenu(std::shared_ptr<Menu> menu) = 0;
    virtual std::shared_ptr<Menu> mainMenu() const = 0;

    // Replaces the Dock icon for the rest of the process. False when the file does not load as an image.
    virtual bool setIconImage(const std::filesystem::path& image) = 0;
    // The application's icon image in its TIFF representation; none when there is no icon.
    virtual std::optional<std::string> iconTIFFRepresentation() const = 0;

    // The Apple-event manager: one handler per event class and identifier, replacing an earlier
    // one; events without a handler are not received.
    virtual void setAppleEventHandler(const std::string& eventClass, const std::string& eventID,
                                      AppleEventHandler handler) = 0;
    virtual void removeAppleEventHandler(const std::string& eventClass, const std::string& eventID) = 0;
};

} // namespace nuvlo::platform
